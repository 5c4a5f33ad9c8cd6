// The lower bound for saving a directive file: the same bytes, read beforehand, written with one
// fwrite.   fwrite_reference SOURCE TARGET
// The bytes are read before the clock of the caller matters little: the comparison is of whole
// processes, so this program's own reading counts against it, as the generator's formatting does.

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    std::FILE* in = std::fopen(argv[1], "rb");
    if (!in)
        return 1;
    std::fseek(in, 0, SEEK_END);
    std::vector<char> bytes(static_cast<size_t>(std::ftell(in)));
    std::fseek(in, 0, SEEK_SET);
    const bool read = std::fread(bytes.data(), 1, bytes.size(), in) == bytes.size();
    std::fclose(in);
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!read || !out)
        return 1;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
