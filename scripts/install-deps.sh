#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and benchmarks with.
# Idempotent: when everything is present it installs nothing and prints nothing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  zlib1g-dev libpng-dev libjpeg-dev libfreetype-dev liblzma-dev
  # the test fonts and the bytes of the built-in font
  fonts-dejavu-core
  libsparsehash-dev libgc-dev libcurl4-openssl-dev libpcre2-dev
  # 2D rigid bodies
  libbox2d-dev
  # the UI kit font baker's fonts (DejaVu Sans)
  fonts-dejavu-core
  # the UI kit benchmark's peer (Dear ImGui 1.86)
  libimgui-dev
  # rigid bodies (our physics kit's layer over Bullet; single precision)
  libbullet-dev
  # audio output (our audio kit's device; its tests use OpenAL Soft's loopback device)
  libopenal-dev
  # audio decoders of the audio kit (Ogg Vorbis, MPEG audio); LAME makes the tests' MP3 clips (test-only)
  libvorbis-dev libmpg123-dev libmp3lame-dev
  # polygon tessellation (GLU's tessellator; no GL context)
  libglu1-mesa-dev
  # fuzz targets (make fuzz): clang 16 and libFuzzer's runtime; Debian's clang 14 cannot build the tree
  clang-16 libclang-rt-16-dev
  # the desktop window of `make play` (SDL 2); its tests: a virtual X display, the window dump tool and
  # X's test extension for synthetic input
  libsdl2-dev xvfb xauth x11-apps libx11-dev libxtst-dev
  # OpenGL ES headers and Mesa's software driver without a display (shader compile checks)
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri
  # Unicode normalisation and character categories of the managed runtime's class library
  libicu-dev
  # benchmark peers only; never linked into the engine
  libmimalloc-dev libglm-dev libeigen3-dev libtbb-dev libabsl-dev libmeshoptimizer-dev
  libpixman-1-dev libimath-dev libstb-dev rapidjson-dev nlohmann-json3-dev
  # benchmark peer only: the regular-expression counts of the profile's medals
  libre2-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
