#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Ondrava need.
# Does nothing when every package is present.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ make pkg-config ccache git
  # the linker of the optimised builds, which orders the code a start runs together (lld-16
  # also packs its relocations)
  lld lld-16
  # the faster linker of the test builds
  mold
  # Qt 6 and its QML runtime modules (each one is a separate package)
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins
  qt6-declarative-dev qt6-declarative-dev-tools
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-httpserver-dev qt6-websockets-dev qt6-svg-dev libqt6svg6 qt6-5compat-dev
  qt6-speech-dev libqt6texttospeech6 qt6-speech-speechd-plugin qt6-image-formats-plugins
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtquick-controls
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-templates
  qml6-module-qtquick-shapes qml6-module-qtquick-dialogs qml6-module-qtqml-workerscript
  qml6-module-qtqml-models qml6-module-qt5compat-graphicaleffects
  qml6-module-qt-labs-platform qml6-module-qt-labs-settings
  # the chat list's choice of a view by the row's type (DelegateChooser)
  qml6-module-qt-labs-qmlmodels
  # Qt's own file dialog, where the desktop offers none
  qml6-module-qt-labs-folderlistmodel
  # the desktop's file chooser, through xdg-desktop-portal
  qt6-xdgdesktopportal-platformtheme
  # Qt's own texts (its file dialogs) in the Chinese interface
  qt6-translations-l10n
  qcoro-qt6-dev
  # libraries
  libsqlite3-dev nlohmann-json3-dev libssl-dev libsodium-dev libsecret-1-dev
  libical-dev zlib1g-dev libboost-dev libicu-dev libyaml-dev libcmark-gfm-dev libcmark-gfm-extensions-dev
  libebook-contacts1.2-dev
  libglib2.0-dev libatspi2.0-dev libx11-dev libxtst-dev libxi-dev libxdo-dev libxcb1-dev
  libpam0g-dev
  # QR codes of the pairing views, written and read from pictures
  libzxing-dev
  # statement archives and workbooks (libzip); test archives from other tools and another workbook writer
  libzip-dev zip 7zip libxlsxwriter-dev
  # text of pictures and PDF files: Tesseract with its Chinese and English data, Poppler, HEIC photos
  libtesseract-dev tesseract-ocr-chi-sim tesseract-ocr-eng libpoppler-qt6-dev libheif-dev
  # English voice input: the recogniser with its US English model, and the microphone
  libpocketsphinx-dev pocketsphinx-en-us libpulse-dev
  # the relay server's storage drivers: SQLite, and PostgreSQL for several server processes
  libqt6sql6-sqlite libqt6sql6-psql postgresql
  # the relay reaches PostgreSQL through libpq itself
  libpq-dev
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth dbus dbus-x11
  # a window manager for the tests of the floating panels' focus hand-back
  openbox
  # applications users have, for the computer-use and clipboard journeys: a GTK editor, a
  # terminal and the command-line clipboard tool
  mousepad xterm xclip
  # the desktop keyring, locked and unlocked, for the keyring and restart journeys
  gnome-keyring libsecret-tools
  # the Argon2 reference library checks libsodium against the published Argon2id vector
  libargon2-dev
  # backup files are checked against an independent reader and writer and the reference argon2 command
  python3-cryptography python3-nacl argon2
  # the interface is Chinese first: without a CJK font its texts draw as boxes
  fonts-noto-cjk
  # `make fuzz`: clang with libFuzzer and the sanitizer runtimes, and symbols in their reports
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
    missing+=("$p")
  fi
done
sudo=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null; then
  sudo="sudo"
fi

# Two system files let Ondrava check that it is the owner before it shows a kept secret (a
# document number, a vault password). They are the only files written outside the build folder
# and the user's home, so the script says what they are before it writes them, and writes
# nothing when ONDRAVA_SYSTEM_FILES=no.
policy="$(dirname "$0")/../Ondrava/Platform/org.ondrava.Ondrava.policy"
actions=/usr/share/polkit-1/actions
pam_service="$(dirname "$0")/../Ondrava/Platform/ondrava.pam"
system_files=()
if [ -d "$actions" ] && ! cmp -s "$policy" "$actions/org.ondrava.Ondrava.policy"; then
  system_files+=("policy")
fi
if [ -d /etc/pam.d ] && ! cmp -s "$pam_service" /etc/pam.d/ondrava; then
  system_files+=("pam")
fi
if [ ${#system_files[@]} -gt 0 ]; then
  cat >&2 <<EOF
Ondrava asks for your login password before it shows a document number or a vault password.
For that it needs two system files:
  $actions/org.ondrava.Ondrava.policy
      the polkit action "org.ondrava.Ondrava.verifyOwner": the desktop's polkit agent asks
      for your own password (auth_self), nothing more is allowed through it;
  /etc/pam.d/ondrava
      used where no polkit agent runs: Ondrava checks your login password itself through
      PAM ("@include common-auth", as the login does).
Without them everything else works; showing those secrets is refused.
EOF
  if [ "${ONDRAVA_SYSTEM_FILES:-yes}" = "no" ]; then
    echo "ONDRAVA_SYSTEM_FILES=no: not installing them." >&2
  elif [ "$(id -u)" -eq 0 ] || [ -n "$sudo" ]; then
    echo "Installing them$([ -n "$sudo" ] && echo " with sudo") (ONDRAVA_SYSTEM_FILES=no skips this)." >&2
    for f in "${system_files[@]}"; do
      if [ "$f" = policy ]; then
        $sudo install -m 0644 "$policy" "$actions/org.ondrava.Ondrava.policy" \
          || echo "Could not install the polkit action; revealing document numbers will be refused." >&2
      else
        $sudo install -m 0644 "$pam_service" /etc/pam.d/ondrava \
          || echo "Could not install the PAM service; without a polkit agent the owner check will refuse." >&2
      fi
    done
  else
    cat >&2 <<EOF
Not installing them: this needs root, and sudo is not available. An administrator can run
  install -m 0644 Ondrava/Platform/org.ondrava.Ondrava.policy $actions/
  install -m 0644 Ondrava/Platform/ondrava.pam /etc/pam.d/ondrava
in this folder. Building and running need no root once the packages are installed.
EOF
  fi
fi

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing ${#missing[@]} missing packages: ${missing[*]}"
if [ "$(id -u)" -ne 0 ] && [ -z "$sudo" ]; then
  echo "Missing packages and no sudo: ${missing[*]}" >&2
  echo "Ask an administrator to run: apt-get install --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
