// The page's entry point: the program on the browser's host. argv[1] is the
// page's query string ("?speed=8"). The program starts again each time it
// ends, in the same page, so main never returns.
#include "app/program.h"
#include "hosts/web/web_host.h"

int main(int argc, char** argv) {
    veludra::run_in_page(argc > 1 ? argv[1] : "", veludra::run_program);
}
