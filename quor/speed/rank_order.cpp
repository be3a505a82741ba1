// Sorting two arrays together and ranking sorted values, for the rank
// correlation of the node weights. Arrays are indexed 1 to n.
#include "speed/speed_internal.h"

namespace {

// Sifts entry `root` of the heap keys[1..size] down, moving other in step.
void sift_down(double* keys, double* other, int root, int size) {
    double key = keys[root], carried = other[root];
    int parent = root;
    int child = 2 * root;
    while (child <= size) {
        if (child < size && keys[child] < keys[child + 1])
            child++;
        if (key >= keys[child])
            break;
        keys[parent] = keys[child];
        other[parent] = other[child];
        parent = child;
        child = 2 * child;
    }
    keys[parent] = key;
    other[parent] = carried;
}

} // namespace

void speed_sort2(int n, double* keys, double* other) {
    if (n < 2)
        return;
    for (int root = n / 2; root >= 1; root--)
        sift_down(keys, other, root, n);
    for (int last = n; last > 1; last--) {
        double key = keys[1], carried = other[1];
        keys[1] = keys[last];
        other[1] = other[last];
        keys[last] = key;
        other[last] = carried;
        sift_down(keys, other, 1, last - 1);
    }
}

void speed_rank(int n, double* sorted) {
    int j = 1;
    while (j <= n) {
        /* a run of equal values shares the mean of its ranks */
        int end = j;
        while (end < n && sorted[end + 1] == sorted[j])
            end++;
        double rank = 0.5 * (j + end);
        for (int k = j; k <= end; k++)
            sorted[k] = rank;
        j = end + 1;
    }
}
