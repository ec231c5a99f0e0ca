#!/bin/sh
# Writes output without end.
yes 1 1 3
