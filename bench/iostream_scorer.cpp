// A baseline scorer written the way a textbook would: formatted extraction
// and insertion on the standard streams. Built twice: as is (tied and
// synchronised streams), and with FAST_IOSTREAM, the usual speed-up idiom.
#include <iostream>

int main() {
#ifdef FAST_IOSTREAM
    std::ios::sync_with_stdio(false);
    std::cin.tie(nullptr);
#endif
    int numbers[4][6];
    for (int draw = 1; draw <= 3; ++draw)
        for (int& n : numbers[draw]) std::cin >> n;
    int count = 0;
    std::cin >> count;
    for (int index = 1; index <= count; ++index) {
        for (int& n : numbers[0]) std::cin >> n;
        std::cout << index;
        for (int draw = 1; draw <= 3; ++draw) {
            int matches = 0;
            for (int t : numbers[0])
                for (int d : numbers[draw]) matches += t == d;
            if (draw < 3 ? matches >= 3 : matches == 6) std::cout << ' ' << draw << ' ' << matches;
        }
        std::cout << '\n';
    }
    return 0;
}
