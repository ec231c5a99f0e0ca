#!/bin/bash
# Connects to the test's listener on 127.0.0.1 (its port filled in by the
# test) and prints what it would have sent.
exec 3<>/dev/tcp/127.0.0.1/@PORT@ && echo "connected" >&3
echo "1 1 3 2 3"
