/* Touches CHILDREN x EACH_MIB MiB at once, in CHILDREN children that each
 * touch EACH_MIB MiB. Exits with 0 when all of it was held at the same
 * time, with 3 when any child was refused or killed. */
#include "held_together.h"

static const volatile char run_id[] = RUN_ID;

int main(void) {
    if (run_id[0] == '\0') return 9;
    return hold_in_children(CHILDREN, EACH_MIB);
}
