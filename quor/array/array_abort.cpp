// The fatal stop of the array operations.
#include <cstdio>

#include "array/array.h"
#include "util/util.h"

void array_abort(const array_t* a, int code) {
    fputs("array: ", stderr);
    switch (code) {
    case 0:
        // The store puts the index into the guard before testing its sign, so the rejected index
        // is still there.
        fprintf(stderr, "insert of %d\n", a->insert_guard);
        break;
    case 1:
        // An empty array shows the range as [0,-1].
        fprintf(stderr, "fetch index %d not in [0,%d]\n", array_read_index, a->count - 1);
        break;
    case 2:
        fputs("append undefined for arrays of different sizes\n", stderr);
        break;
    case 3:
        fputs("join not defined for arrays of different sizes\n", stderr);
        break;
    case 4:
        // A negative guard means no store is under way: an 8-byte store into 4-byte elements finds
        // -4, not -8.
        if (a->insert_guard < 0)
            fputs("object size mismatch\n", stderr);
        else
            fputs("nested insert, append, or free operations\n", stderr);
        break;
    default:
        fputs("unknown error\n", stderr);
        break;
    }
    // Must not return, since array_abort is declared noreturn.
    fail("array/array", 262, "array package error");
}
