#!/bin/sh
# Installs headless Chromium from Debian for the test that loads the HTML
# report in a browser (tests/e2e/report_browser_test.cpp), with the packages
# every build needs. The program itself needs none of it; without chromium
# that test is skipped.
set -e
exec "$(dirname "$0")/install-deps.sh" chromium
