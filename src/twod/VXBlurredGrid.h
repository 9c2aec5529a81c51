// A module grid sampled from a blurred picture, binarised module by module. Blur moves
// part of each module's grey into its neighbours: a light module among dark ones reads
// darker than the light of open areas, a dark one among light ones lighter than solid
// dark, and past some blur no single threshold parts them. Seen as each module keeping
// half its own grey and taking an eighth of each of its four neighbours', a module is
// dark when twice its grey less its neighbours' mean lies below the grid's threshold:
// its grey below the midpoint of that threshold and its neighbours' mean.
#pragma once

// `grey(a, b)` is cell (a, b) of an n x n grid, dark cells low; `mark(a, b, dark)`
// receives each cell's verdict. A cell on the grid's border has its neighbours inside
// the grid only.
template <typename Grey, typename Mark>
void VXMarkAgainstNeighbours(int n, float threshold, Grey grey, Mark mark) {
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            float sum = 0.0f;
            int count = 0;
            const auto add = [&](int x, int y) {
                if (x < 0 || y < 0 || x >= n || y >= n) return;
                sum += static_cast<float>(grey(x, y));
                ++count;
            };
            add(a - 1, b);
            add(a + 1, b);
            add(a, b - 1);
            add(a, b + 1);
            const float own = static_cast<float>(grey(a, b));
            mark(a, b, count > 0 ? own < (threshold + sum / static_cast<float>(count)) / 2.0f : own < threshold);
        }
}

// The mean grey of an n x n grid: its own mid-grey.
template <typename Grey>
float VXGridMean(int n, Grey grey) {
    if (n <= 0) return 0.0f;
    double sum = 0.0;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) sum += static_cast<double>(grey(a, b));
    return static_cast<float>(sum / (static_cast<double>(n) * n));
}
