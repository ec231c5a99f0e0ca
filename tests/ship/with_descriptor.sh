#!/bin/bash
# with_descriptor.sh FD FILE COMMAND...: runs COMMAND with FILE open for
# reading on descriptor FD, as a caller's shell or driver may leave one.
fd=$1 file=$2
shift 2
eval "exec $fd<\"\$file\""
exec "$@"
