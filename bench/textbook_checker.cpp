// A baseline checker written the way a textbook would: std::ifstream,
// getline into 50-character buffers, std::endl after every line.
#include <cstring>
#include <fstream>
#include <iostream>

namespace {

// Shortens the text in place by moving its terminator back, so "7 1  " becomes "7 1" and an
// all-blank line becomes empty. Tabs and carriage returns stay.
void trim(char* text) {
    std::size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') text[--length] = '\0';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cout << "Argument error \n";
        return 0;
    }
    std::ifstream input(argv[1]);
    std::ifstream output(argv[2]);
    std::ifstream solution(argv[3]);
    int count = 0;
    // Three draws of six numbers come first, so each read overwrites the last and the nineteenth
    // leaves the ticket count.
    for (int i = 0; i < 19; ++i) input >> count;
    bool all_equal = true;
    char out_text[50];
    char sol_text[50];
    for (int line = 1; line <= count; ++line) {
        out_text[0] = sol_text[0] = '\0';
        output.getline(out_text, 50);
        solution.getline(sol_text, 50);
        std::cout << line << ") \"" << out_text << "\"  \"" << sol_text << "\"";
        // Trimming waits until both texts are printed, so the report keeps the trailing blanks
        // that the comparison ignores.
        trim(out_text);
        trim(sol_text);
        if (std::strcmp(out_text, sol_text) != 0) {
            all_equal = false;
            std::cout << " ***";
        }
        std::cout << std::endl;
    }
    // One differing pair is enough for 0, as nothing sets the flag back.
    std::cout << (all_equal ? 10 : 0) << std::endl;
    std::cout << (all_equal ? "Correct solution \n" : "Wrogn output \n");
    return 0;
}
