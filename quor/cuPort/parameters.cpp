// The parameter table: settings named "BDD.<setting>" read from option
// strings, applied where the engine has them and recorded otherwise.
#include <cstdlib>
#include <cstring>

#include "cuPort/cuPort_internal.h"

namespace {

// Collects the entries whose names start with the prefix, strips it, and walks them in strcmp
// order, so a method number is read before the switch that uses it. Each name is looked up in a
// static table whose row gives the form of text to accept and a function that hands the value to
// the engine or records it in the manager's port. Unknown names and malformed values draw a
// warning and are skipped, and the remaining entries still apply. One small record passes through
// the calls of a run and carries the reordering methods read so far.
enum value_kind_t { UNSIGNED_INTEGER, YES_NO, REAL, INTEGER, NONNEGATIVE_INTEGER };

// A value read from its string.
struct value_t {
    // One member is set per reading, the one that suits the setting's kind. The others stay
    // uninitialised, so an apply function must read the member that its row's kind fills.
    long integer;
    double real;
    int yes;
};

// What one call has read so far.
struct reading_t {
    bdd_manager_t* mgr;
    bdd_port_t* port;
    int bdd_method; // the engine's method numbers, 0 until one is read
    int zdd_method;
};

// Method 0 means that none was read in this call: the port then keeps the method it already had
// and only the flag changes.
void enable_bdd_reordering(reading_t* r, int method) {
    if (method != 0)
        r->port->reordering_method = method;
    r->port->reordering_enabled = 1;
}

struct setting_t {
    const char* name;
    value_kind_t kind;
    void (*apply)(reading_t* r, const value_t& v);
};

// The order of the rows has no effect, since entries are applied in the order of the collected
// names. The lambdas capture nothing, which lets them convert to plain function pointers; what
// they need comes in through reading_t.
const setting_t settings[] = {
    {"Hard limit for cache size", UNSIGNED_INTEGER,
     [](reading_t* r, const value_t& v) { r->port->settings.max_cache_hard = v.integer; }},
    {"Cache hit threshold for resizing", UNSIGNED_INTEGER,
     [](reading_t* r, const value_t& v) { r->port->settings.min_hit = v.integer; }},
    {"Garbage collection enabled", YES_NO,
     [](reading_t* r, const value_t& v) { dd_set_garbage_collection(r->mgr, v.yes); }},
    {"Limit for fast unique table growth", UNSIGNED_INTEGER,
     [](reading_t* r, const value_t& v) { r->port->settings.loose_up_to = v.integer; }},
    {"Maximum number of variables sifted per reordering", UNSIGNED_INTEGER,
     [](reading_t* r, const value_t& v) { r->port->settings.sift_max_var = v.integer; }},
    {"Maximum number of variable swaps per reordering", UNSIGNED_INTEGER,
     [](reading_t* r, const value_t& v) { r->port->settings.sift_max_swap = v.integer; }},
    {"Maximum growth while sifting a variable", REAL,
     [](reading_t* r, const value_t& v) { r->port->settings.max_growth = v.real; }},
    {"Dynamic reordering of BDDs enabled", YES_NO,
     [](reading_t* r, const value_t& v) {
         // "Default BDD reordering method" sorts before this name, so a method given in the same
         // table is already in bdd_method. With method 4 and then "yes", the port ends with method
         // 4 and the flag at 1.
         if (v.yes)
             enable_bdd_reordering(r, r->bdd_method);
         else
             r->port->reordering_enabled = 0;
     }},
    {"Default BDD reordering method", INTEGER,
     [](reading_t* r, const value_t& v) {
         r->bdd_method = (int)v.integer;
         // With the flag already on in the port the method takes effect now; otherwise it waits in
         // bdd_method for the enabling entry, which sorts later.
         if (r->port->reordering_enabled)
             enable_bdd_reordering(r, r->bdd_method);
     }},
    {"Dynamic reordering of ZDDs enabled", YES_NO,
     [](reading_t* r, const value_t& v) {
         r->port->settings.zdd_reordering = v.yes;
         // The ZDD method entry has also sorted earlier; 0 leaves the recorded method alone.
         if (v.yes && r->zdd_method != 0)
             r->port->settings.zdd_method = r->zdd_method;
     }},
    {"Default ZDD reordering method", INTEGER,
     [](reading_t* r, const value_t& v) {
         r->zdd_method = (int)v.integer;
         // Here the flag is the one left by earlier calls, because the entry that switches it
         // comes later in the walk.
         if (r->port->settings.zdd_reordering && r->zdd_method != 0)
             r->port->settings.zdd_method = r->zdd_method;
     }},
    {"Realignment of ZDDs to BDDs enabled", YES_NO,
     [](reading_t* r, const value_t& v) { r->port->settings.zdd_realignment = v.yes; }},
    {"Dead node counted in triggering reordering", YES_NO,
     [](reading_t* r, const value_t& v) { r->port->settings.count_dead = v.yes; }},
    {"Group checking criterion", NONNEGATIVE_INTEGER,
     [](reading_t* r, const value_t& v) { r->port->settings.group_check = v.integer; }},
    {"Recombination threshold", NONNEGATIVE_INTEGER,
     [](reading_t* r, const value_t& v) { r->port->settings.recombination = v.integer; }},
    {"Symmetry violation threshold", NONNEGATIVE_INTEGER,
     [](reading_t* r, const value_t& v) { r->port->settings.symmetry_violation = v.integer; }},
    {"Arc violation threshold", NONNEGATIVE_INTEGER,
     [](reading_t* r, const value_t& v) { r->port->settings.arc_violation = v.integer; }},
    {"GA population size", NONNEGATIVE_INTEGER,
     [](reading_t* r, const value_t& v) { r->port->settings.population_size = v.integer; }},
    {"Number of crossovers for GA", NONNEGATIVE_INTEGER,
     [](reading_t* r, const value_t& v) { r->port->settings.crossovers = v.integer; }},
    {"Next reordering threshold", NONNEGATIVE_INTEGER,
     [](reading_t* r, const value_t& v) { r->port->next_reordering = (unsigned int)v.integer; }},
};

// Reads a value of the kind; 0 when the text has the wrong form. Numbers
// must take the whole text, which must not be empty.
int read_value(const char* text, value_kind_t kind, value_t* value) {
    char* end;
    switch (kind) {
    case YES_NO:
        if (strcmp(text, "yes") != 0 && strcmp(text, "no") != 0)
            return 0;
        value->yes = strcmp(text, "yes") == 0;
        return 1;
    case REAL:
        value->real = strtod(text, &end);
        return end != text && *end == '\0';
    default:
        // For "12x" end stops at the x and the text is refused; for an empty text end equals text.
        // A number too large for long comes back as LONG_MAX.
        value->integer = strtol(text, &end, 10);
        if (end == text || *end != '\0')
            return 0;
        // "-1" passes as INTEGER but is refused for UNSIGNED_INTEGER and NONNEGATIVE_INTEGER,
        // which are checked alike and differ in the wording of the warning.
        return kind == INTEGER || value->integer >= 0;
    }
}

const char* expected_form(value_kind_t kind) {
    switch (kind) {
    case UNSIGNED_INTEGER:
        return "unsigned integer";
    case YES_NO:
        return "(yes,no)";
    case REAL:
        return "real";
    default:
        return "integer";
    }
}

} // namespace

int bdd_set_parameters(bdd_manager_t* mgr, avl_tree_t* value_table, FILE* file) {
    /* the entries named "BDD.", by the rest of their name */
    const char* prefix = "BDD.";
    // The keys point into the names held by value_table, just past the prefix, so that table must
    // stay unchanged while this one is in use.
    avl_tree_t* collected = avl_init_table(strcmp);
    avl_generator_t* gen = avl_init_gen(value_table, AVL_FORWARD);
    char *name, *value;
    while (avl_gen(gen, &name, &value))
        if (strncmp(name, prefix, strlen(prefix)) == 0)
            avl_insert(collected, name + strlen(prefix), value);
    avl_free_gen(gen);
    /* each applied in the order of the collected names */
    reading_t reading = {mgr, bdd_port(mgr), 0, 0};
    gen = avl_init_gen(collected, AVL_FORWARD);
    while (avl_gen(gen, &name, &value)) {
        const setting_t* setting = nullptr;
        for (const setting_t& s : settings)
            if (strcmp(s.name, name) == 0)
                setting = &s;
        if (!setting) {
            fprintf(file, "Warning: Parameter %s not recognized.", name);
            fprintf(file, " Ignored.\n");
            continue;
        }
        value_t read;
        if (!read_value(value, setting->kind, &read)) {
            fprintf(file, "Warning: In parameter \"%s\"\n", name);
            fprintf(file, "Illegal type detected. %s expected\n", expected_form(setting->kind));
            continue;
        }
        setting->apply(&reading, read);
    }
    avl_free_gen(gen);
    // No free functions are passed because the keys and values still belong to value_table.
    avl_free_table(collected, nullptr, nullptr);
    return 1;
}
