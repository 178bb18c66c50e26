// Writes page_protocol.js (page_protocol.h) to the standard output, for the
// page's build.
#include <iostream>

#include "hosts/page/page_protocol.h"

int main() {
    std::cout << veludra::page_protocol_script();
    return std::cout.flush() ? 0 : 1;
}
