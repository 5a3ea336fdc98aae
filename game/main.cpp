// PLACEHOLDER: program entry, to be replaced by the real implementation.
int main() { return 0; }
