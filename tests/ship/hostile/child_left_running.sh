#!/bin/sh
# Starts a child that would outlive the time limit, then waits past it.
(sleep 1037 &)
sleep 1037
