// Test sequences and the word vectors that carry up to 32 tests side by
// side: list concatenation, resetting, lengthening and filling the word
// vectors, building tests from justification and propagation frames, and
// the input vector of a satisfying assignment.
#include "atpg/atpg_internal.h"
#include "util/util.h"

namespace {

constexpr unsigned all_ones = ~0u;

unsigned* vector_at(array_t* vectors, int i) { return array_item(unsigned*, vectors, i); }

// The bit must lie between 0 and 31; the other 31 tests in the word are left as they are.
void set_bit(unsigned& word, int bit, bool on) {
    if (on)
        word |= 1u << bit;
    else
        word &= ~(1u << bit);
}

} // namespace

// The caller owns the vector. Those stored in a sequence are released by atpg_free_sequence.
unsigned* atpg_new_vector(int width, unsigned value) {
    unsigned* vector = ALLOC(unsigned, width);
    for (int i = 0; i < width; i++)
        vector[i] = value;
    return vector;
}

sequence_t* atpg_new_sequence(int frames) {
    sequence_t* sequence = ALLOC(sequence_t, 1);
    // The frame count only reserves room; the sequence has no vectors until they are stored.
    sequence->vectors = array_make(unsigned*, frames);
    sequence->used = 0;
    sequence->index = 0;
    return sequence;
}

// Frees the vectors too, so a vector taken from the sequence must not be used afterwards.
void atpg_free_sequence(sequence_t* sequence) {
    for (int i = 0; i < array_length(sequence->vectors); i++) {
        unsigned* vector = vector_at(sequence->vectors, i);
        FREE(vector);
    }
    array_free(sequence->vectors);
    FREE(sequence);
}

// Moves the items to the end of the first list in their order, then destroys the second list,
// which the caller must not use again. The items themselves are not copied or freed.
void concat_lists(lsList_t* first, lsList_t* second) {
    lsGeneric data;
    while (lsDelBegin(second, &data) == LS_OK)
        lsNewEnd(first, data, nullptr);
    lsDestroy(second, nullptr);
}

// Keeps the vectors and their number, and only sets their words back to the value that new ones
// get.
void reset_word_vectors(atpg_sim_sat_info_t* sim) {
    for (int f = 0; f < array_length(sim->word_vectors); f++) {
        unsigned* vector = vector_at(sim->word_vectors, f);
        for (int w = 0; w < sim->n_real_pi; w++)
            vector[w] = all_ones;
    }
}

void lengthen_word_vectors(atpg_sim_sat_info_t* sim, int count, int width) {
    for (int i = 0; i < count; i++)
        array_store_last(unsigned*, sim->word_vectors, atpg_new_vector(width, all_ones));
}

// Each pending fault's test goes into the bit with the fault's own slot number. Bits without a
// fault keep their old contents, as do frames beyond the end of a shorter test. The word vectors
// must reach the length of the longest pending test, which the frame count has to ensure.
void fillin_word_vectors(atpg_sim_sat_info_t* sim, int frames, int width) {
    if (array_length(sim->word_vectors) < frames)
        lengthen_word_vectors(sim, frames - array_length(sim->word_vectors), width);
    for (int b = 31; b >= 0; b--) {
        fault_t* fault = sim->pending_faults[b];
        if (!fault)
            continue;
        array_t* vectors = fault->sequence->vectors;
        for (int f = array_length(vectors) - 1; f >= 0; f--) {
            unsigned* test = vector_at(vectors, f);
            unsigned* words = vector_at(sim->word_vectors, f);
            // A test word counts as 1 if it is nonzero, so a word of all ones and a word of 1 set
            // the same single bit.
            for (int w = width - 1; w >= 0; w--)
                set_bit(words[w], b, test[w] != 0);
        }
    }
}

// Copies frames into the new test and into bit `bit` of word vectors
// `first` on.
static void copy_frames(atpg_sim_sat_info_t* sim, sequence_t* test, array_t* frames, int count,
                        int first, int width, int bit) {
    // The test gets its own copy of the source words, unreduced, while the word vectors receive
    // just one bit for each.
    for (int f = count - 1; f >= 0; f--) {
        unsigned* source = vector_at(frames, f);
        unsigned* vector = atpg_new_vector(width, 0);
        unsigned* words = vector_at(sim->word_vectors, first + f);
        for (int w = 0; w < width; w++) {
            vector[w] = source[w];
            set_bit(words[w], bit, source[w] != 0);
        }
        array_store(unsigned*, test->vectors, first + f, vector);
    }
}

sequence_t* derive_test_sequence(atpg_sim_sat_info_t* sim, seq_info_t* seq_info, int n_just,
                                 int n_prop, int width, int bit) {
    int frames = n_just + n_prop;
    if (array_length(sim->word_vectors) < frames)
        lengthen_word_vectors(sim, frames - array_length(sim->word_vectors), sim->n_real_pi);
    sequence_t* test = atpg_new_sequence(frames);
    // Justification frames come first and propagation frames follow directly. With 2 and 3 of
    // them, they fill frames 0 to 1 and 2 to 4.
    copy_frames(sim, test, seq_info->just_frames, n_just, 0, width, bit);
    copy_frames(sim, test, seq_info->prop_frames, n_prop, n_just, width, bit);
    return test;
}

// Puts the prefix in front of the first n_old justification frames. With 2 old frames and a prefix
// of 3, the prefix lands in frames 0 to 2 and the old frames in 3 and 4. The first n_old
// propagation frames serve as scratch space, so their contents are lost.
void create_just_sequence(seq_info_t* seq_info, int n_old, array_t* prefix, int width) {
    int n_prefix = array_length(prefix);
    array_t* just = seq_info->just_frames;
    // Both arrays are lengthened before any copying, since the loops below write into existing
    // vectors.
    while (array_length(just) < n_old + n_prefix)
        array_store_last(unsigned*, just, atpg_new_vector(width, 0));
    while (array_length(seq_info->prop_frames) < n_old)
        array_store_last(unsigned*, seq_info->prop_frames, atpg_new_vector(width, 0));

    /* the old frames aside, the prefix in front, the old frames behind it */
    for (int f = 0; f < n_old; f++)
        for (int w = 0; w < width; w++)
            vector_at(seq_info->prop_frames, f)[w] = vector_at(just, f)[w];
    for (int f = 0; f < n_prefix; f++)
        for (int w = 0; w < width; w++)
            vector_at(just, f)[w] = vector_at(prefix, f)[w];
    for (int f = 0; f < n_old; f++)
        for (int w = 0; w < width; w++)
            vector_at(just, n_prefix + f)[w] = vector_at(seq_info->prop_frames, f)[w];
}

void atpg_derive_excitation_vector(atpg_sim_sat_info_t* sim, int n_vars, unsigned* vector) {
    // Inputs that have no variable in the assignment keep this value of 1.
    for (int w = 0; w < sim->n_real_pi; w++)
        vector[w] = all_ones;
    for (int i = 0; i < n_vars; i++) {
        atpg_sat_var_t var = array_item(atpg_sat_var_t, sim->sat_vars, i);
        if (sat_get_value(sim->sat, var.literal) != 0)
            continue;
        int position;
        // Positions below n_latch belong to latch ends and have no place in the vector. With 3
        // latches, position 5 addresses word 2.
        if (st_lookup_int(sim->index_table, (char*)var.node, &position) &&
            position >= sim->n_latch)
            vector[position - sim->n_latch] = 0;
    }
}
