#!/bin/sh
# Doubles a string until memory runs out.
text=1234567890
while :; do text="$text$text"; done
