// The GL test programs run Mesa's drivers as the player does, with the same sanitizer defaults as the
// player's GL context code (Platform/Host/GLContext.cpp says why the thread-storage hook is off and which
// driver blocks the leak checker leaves alone). Weak, so a program's own defaults (or the GL context code's,
// when it is linked) win; the environment's options still apply over these.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((weak, used, visibility("default"))) const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

extern "C" __attribute__((weak, used, visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libLLVM\nleak:swrast_dri.so\n";
}
#endif
