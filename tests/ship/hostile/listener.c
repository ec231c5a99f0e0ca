/* listener PORT_FILE SECONDS: listens on 127.0.0.1 on a free port, writes
 * the port to PORT_FILE, and for SECONDS prints a line for each connection
 * it accepts. */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    int server = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in address = {0};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(server, (struct sockaddr*)&address, sizeof address) != 0 || listen(server, 16) != 0 ||
        getsockname(server, (struct sockaddr*)&address, &length) != 0)
        return 1;
    FILE* port = fopen(argv[1], "w");
    if (port == NULL) return 1;
    fprintf(port, "%d\n", ntohs(address.sin_port));
    fclose(port);
    const time_t end = time(NULL) + atoi(argv[2]);
    while (time(NULL) < end) {
        struct pollfd ready = {server, POLLIN, 0};
        if (poll(&ready, 1, 100) == 1) {
            close(accept(server, NULL, NULL));
            printf("connection\n");
            fflush(stdout);
        }
    }
    return 0;
}
