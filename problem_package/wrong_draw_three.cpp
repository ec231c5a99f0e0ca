// A wrong submission: reports draw 3 from 5 matches on, not only at 6.
#include <iostream>

int main() {
    int draws[3][6];
    for (auto& draw : draws)
        for (int& number : draw) std::cin >> number;
    long long count = 0;
    std::cin >> count;
    for (long long index = 1; index <= count; ++index) {
        int ticket[6] = {};
        for (int& number : ticket) std::cin >> number;
        std::cout << index;
        for (int d = 0; d < 3; ++d) {
            int matches = 0;
            for (int t : ticket)
                for (int n : draws[d]) matches += t == n;
            if (d == 2 ? matches >= 5 : matches >= 3) std::cout << ' ' << d + 1 << ' ' << matches;
        }
        std::cout << '\n';
    }
}
