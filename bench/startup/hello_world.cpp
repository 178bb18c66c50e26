// The yardstick of the start-up benchmark: the smallest C++ program that
// writes a line through the C++ library, as every C++ program links it.
#include <iostream>

int main() { std::cout << "hello, world\n"; }
