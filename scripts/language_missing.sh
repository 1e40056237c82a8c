#!/usr/bin/env bash
# Lists the texts of Orvex's forms that have no English line in shell/language_texts/ZemlorEng.ini
# (path=Chinese text, ready to be translated and added), then the English lines that no longer
# name a text of any form. Exit status 1 while a text is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake --build "$build" --target orvex_form_texts >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bin/orvex_form_texts" missing shell/language_texts/ZemlorEng.ini
