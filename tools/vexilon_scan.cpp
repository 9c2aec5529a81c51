// Command-line decoder (filled in with image loading and output formats).
int main() { return 1; }
