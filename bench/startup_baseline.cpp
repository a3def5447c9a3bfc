// The floor for starting a program: a C++ program that does nothing and links
// no library of its own. bench_cli_startup runs it next to morvex2-cli.
int main() { return 0; }
