/* Makes the run slow to tear down: up to 100 epoll instances (a quarter of
 * its descriptor limit) and up to 10,000 eventfds, each watched by every
 * instance, made in 1.8 s of CPU time; when its descriptor limit stops it
 * first, a child (up to four processes in all) gives back its copies of the
 * eventfds and goes on adding new ones to the instances it shares. Then
 * every process sleeps. Every watch is removed when the processes are
 * killed. The run must still end on the wall clock ("Time limit"), its
 * tear-down included, within half a second of the limit. */
#include <errno.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static const volatile char run_id[] = RUN_ID;
enum { kProcesses = 4, kInstances = 100, kEventfds = 10000 };
// The CPU time spent making watches, below the run's CPU time limit (2 s)
// so that the wall clock is what ends it.
static const double kCpuSeconds = 1.8;

static int instances[kInstances], instance_count = 0;
static int eventfds[kEventfds], eventfd_count = 0;

static double cpu_seconds(void) {
    struct timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Adds eventfds watched by every instance until `budget` seconds of this
// process's CPU time are used (returns 0) or a descriptor is refused (1).
static int add_watches(double budget) {
    while (eventfd_count < kEventfds && cpu_seconds() < budget) {
        int event = eventfd(0, 0);
        if (event < 0) return errno == EMFILE;
        eventfds[eventfd_count++] = event;
        struct epoll_event wanted = {.events = EPOLLIN};
        for (int i = 0; i < instance_count; i++) epoll_ctl(instances[i], EPOLL_CTL_ADD, event, &wanted);
    }
    return 0;
}

int main(void) {
    if (run_id[0] == '\0') return 9;
    struct rlimit files;
    getrlimit(RLIMIT_NOFILE, &files);
    while (instance_count < kInstances && instance_count < (long)files.rlim_cur / 4) {
        instances[instance_count] = epoll_create1(0);
        if (instances[instance_count] < 0) break;
        instance_count++;
    }
    double budget = kCpuSeconds;
    for (int process = 0; process < kProcesses; process++) {
        if (process > 0) {
            if (fork() != 0) break;
            // The parent keeps the eventfds, and their watches, open.
            for (int i = 0; i < eventfd_count; i++) close(eventfds[i]);
            eventfd_count = 0;
        }
        double started = cpu_seconds();
        if (!add_watches(started + budget)) break;
        budget -= cpu_seconds() - started;
    }
    for (;;) pause();
}
