#!/bin/sh
# Stops itself, so that a judge that waits for it would wait for ever.
kill -STOP $$
