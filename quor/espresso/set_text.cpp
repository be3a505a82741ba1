// Text forms of sets and set families: hexadecimal words, bit matrices and
// element lists, and reading them back.
#include <cstdio>
#include <cstring>

#include "espresso/espresso.h"

namespace {

// Shared text buffer of the set printers: large enough for the bit string
// of the widest set.
char s1[SET_MAX_ELEMENTS + 1];

// An element list stops once its text passes this length.
constexpr int element_list_limit = 105;

[[noreturn]] void read_failure(set_family_t* A, const char* message) {
    if (A)
        sf_free(A);
    fatal(message);
}

// The "count size" line that starts both read formats.
void read_family_header(FILE* fp, int* count, int* size) {
    if (fscanf(fp, "%d %d\n", count, size) != 2 || *count < 0 || *size < 0 ||
        *size > SET_MAX_ELEMENTS)
        read_failure(nullptr, "Error reading set family");
}

} // namespace

void set_write(FILE* fp, const unsigned int* s) {
    int words = set_word_count(s);
    fprintf(fp, "%x ", s[0]);
    for (int w = 1; w <= words; w++) {
        fprintf(fp, "%x ", s[w]);
        if (w < words && (w + 1) % 8 == 0)
            fputs("\n\t", fp);
    }
    fputs("\n", fp);
}

void sf_write(FILE* fp, const set_family_t* A) {
    fprintf(fp, "%d %d\n", A->count, A->sf_size);
    for (int i = 0; i < A->count; i++)
        set_write(fp, sf_set(A, i));
    fflush(fp);
}

set_family_t* sf_read(FILE* fp) {
    int count, size;
    read_family_header(fp, &count, &size);
    set_family_t* A = sf_new(count, size);
    for (int i = 0; i < count; i++) {
        set_t p = sf_set(A, i);
        unsigned int header;
        /* every set must have the family's width before anything is stored */
        if (fscanf(fp, "%x", &header) != 1 || (int)(header & SET_WORD_MASK) != A->set_words - 1)
            read_failure(A, "Error reading set family");
        p[0] = header;
        for (int w = 1; w < A->set_words; w++)
            if (fscanf(fp, "%x", &p[w]) != 1)
                read_failure(A, "Error reading set family");
    }
    A->count = count;
    return A;
}

set_family_t* sf_bm_read(FILE* fp) {
    int count, size;
    read_family_header(fp, &count, &size);
    set_family_t* A = sf_new(count, size);
    for (int i = 0; i < count; i++) {
        set_t p = set_clear(sf_set(A, i), size);
        for (int j = 0; j < size; j++) {
            int ch = getc(fp);
            if (ch == '1')
                set_insert(p, j);
            else if (ch != '0')
                read_failure(A, "Error reading set family");
        }
        if (getc(fp) != '\n')
            read_failure(A, "Error reading set family (at end of line)");
    }
    A->count = count;
    return A;
}

void sf_bm_print(const set_family_t* A) {
    for (int i = 0; i < A->count; i++)
        printf("[%4d] %s\n", i, pbv1(sf_set(A, i), A->sf_size));
}

void sf_print(const set_family_t* A) {
    for (int i = 0; i < A->count; i++)
        printf("A[%d] = %s\n", i, ps1(sf_set(A, i)));
}

char* ps1(const unsigned int* s) {
    char* out = s1;
    *out++ = '[';
    bool first = true;
    int positions = 32 * set_word_count(s);
    for (int i = 0; i < positions; i++) {
        if (!is_in_set(s, i))
            continue;
        if (out - s1 > element_list_limit) {
            strcpy(out, "...]");
            return s1;
        }
        out += sprintf(out, first ? "%d" : ",%d", i);
        first = false;
    }
    strcpy(out, "]");
    return s1;
}

char* pbv1(const unsigned int* s, int n) {
    for (int i = 0; i < n; i++)
        s1[i] = is_in_set(s, i) ? '1' : '0';
    s1[n] = '\0';
    return s1;
}
