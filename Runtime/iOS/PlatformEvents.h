#pragma once

// Platform events that scripts must see: the shell's callbacks raise a flag, and the player loop turns
// each raised flag into one call of a managed static method per frame, whatever the number of raises.
// The displays-updated flag is kept with the display list (KavraDisplayList.h). Main thread only.

void SetBannerClickedFlag();
void SetBannerLoadedFlag();
void SetInterstitialLoadedFlag();

// In this order, for each raised flag: the flag is cleared, then the cached method is invoked with no
// arguments: KavraEngine.Display.FireDisplaysUpdated, ADBannerView.FireBannerWasClicked,
// ADBannerView.FireBannerWasLoaded, ADInterstitialAd.FireInterstitialWasLoaded. A method that is not
// there leaves its event undelivered (the flag is cleared all the same).
void DispatchPlatformEvents();
