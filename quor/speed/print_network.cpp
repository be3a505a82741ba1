// Showing a scratch network of the engines as the `print` command does.
#include "io/io.h"
#include "speed/speed_internal.h"

void speed_print_network(network_t* network) {
    char name[] = "print";
    char* argv[] = {name, nullptr};
    com_print(&network, 1, argv);
}
