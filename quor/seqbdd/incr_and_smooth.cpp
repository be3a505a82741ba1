// The incremental and-smooth of the image computation: constrained parts
// conjoined along a balanced tree with early quantification.
#include <memory>
#include <vector>

#include "quor.h"
#include "seqbdd/seqbdd.h"
#include "seqbdd/seqbdd_internal.h"
#include "util/util.h"

namespace {

// One part on its way up the tree.
struct part_t {
    // Position in fns, fixed for the part's whole life. It is also the part's slot in parts_, so
    // the index lists in pending_var_t can be turned back into parts.
    int index;
    bdd_t* bdd;
    // Starts as index and grows by k with each merge, so among parts at one tree node those merged
    // less often sort first.
    int key;
    // Variables the part may depend on. It can still hold variables already quantified, which does
    // no harm because move_variables looks only at remembered ones.
    var_set_t* support;
    int tree_node;
};

// First by tree node, then by key.
int compare_parts(void* a, void* b) {
    part_t* x = (part_t*)a;
    part_t* y = (part_t*)b;
    if (x->tree_node != y->tree_node)
        return x->tree_node < y->tree_node ? -1 : 1;
    return x->key < y->key ? -1 : x->key > y->key ? 1 : 0;
}

void print_part(FILE* stream, void* item) { fprintf(stream, "#%d", ((part_t*)item)->index); }

// A variable still to be quantified: the parts that depend on it.
struct pending_var_t {
    // True while the variable waits to be quantified. Kept variables never get it, and quantified
    // ones lose it.
    bool remembered = false;
    // Indices of the live parts whose support holds the variable. Every merge must update this
    // list, since its length decides when quantification is allowed.
    std::vector<int> parts;
};

void drop_part(std::vector<int>& parts, int index) {
    for (std::size_t i = 0; i < parts.size(); i++)
        if (parts[i] == index) {
            parts.erase(parts.begin() + (long)i);
            return;
        }
}

// The balanced tree over k leaves: the leaf of each part and the parent of
// every tree node (the root is its own parent).
struct merge_tree_t {
    std::vector<int> leaf;
    std::vector<int> parent;
    // Needs k of at least 1. For k = 5, e is 1: the leaves are 0, 1, 3, 4 and 5, nodes 0 and 1
    // meet in 2, 2 and 3 in 6, 4 and 5 in 7, and 6 and 7 in the root 8.
    explicit merge_tree_t(int k) : leaf(k), parent(2 * k - 1) {
        int m = 1;
        while (m <= k)
            m *= 2;
        // m / 2 is the largest power of two not above k, so e counts the pairs that need one extra
        // level at the bottom.
        int e = k - m / 2;
        for (int j = 0; j < k; j++)
            leaf[j] = j < 2 * e ? j : j + e;
        for (int j = 0; j < 2 * e; j++)
            parent[j] = 2 * e + j / 2;
        int root = 2 * k - 2;
        parent[root] = root;
        // Pairs off the remaining nodes from the root downwards. The bound 2 * e keeps the bottom
        // pairs, whose parents are already set, out of the loop.
        for (int t = 1; 2 * k - 2 - 2 * t >= 2 * e; t++) {
            parent[2 * k - 2 - 2 * t] = 2 * k - 1 - t;
            parent[2 * k - 1 - 2 * t] = 2 * k - 1 - t;
        }
    }
};

class incremental_product_t {
  public:
    // vars_ gets one entry per variable id, so ids at or above num_vars are never quantified.
    incremental_product_t(bdd_manager_t* manager, const incr_and_smooth_settings_t& settings)
        : manager_(manager), settings_(settings), vars_(settings.num_vars) {}
    // Frees whatever the run left behind, so the early null returns need no cleanup of their own.
    // Parts already merged away hold null pointers and are skipped.
    ~incremental_product_t() {
        if (queue_)
            free_queue(queue_);
        for (part_t& part : parts_)
            release(part);
    }

    // Good for one run per object, as the queue and the parts are built once. The caller owns the
    // result; null means that an operation failed or time ran out.
    bdd_t* run(array_t* fns, bdd_t* care, array_t* keep) {
        int k = array_length(fns);
        // An empty conjunction is true. Leaving here also keeps place_on_tree from sizing its
        // arrays with 2 * 0 - 1.
        if (k == 0)
            return bdd_one(manager_);
        if (!constrain_parts(fns, care))
            return nullptr;
        remember_variables(keep);
        place_on_tree(k);
        if (!quantify_single_users())
            return nullptr;
        return merge_all(k);
    }

  private:
    void release(part_t& part) {
        if (part.bdd)
            bdd_free(part.bdd);
        if (part.support)
            var_set_free(part.support);
        part.bdd = nullptr;
        part.support = nullptr;
    }

    /* step 1 and 2: the constrained parts and their supports */
    bool constrain_parts(array_t* fns, bdd_t* care) {
        int k = array_length(fns);
        bool report = settings_.verbose > 2;
        if (report)
            fprintf(quorout, "[");
        // Sized once and never again: the queue later holds pointers to these elements, which a
        // reallocation would leave dangling.
        parts_.resize(k);
        for (int i = 0; i < k; i++) {
            bdd_t* fn = array_item(bdd_t*, fns, i);
            bdd_t* constrained = bdd_cofactor(fn, care);
            // Stored before the null test, so that the destructor sees a consistent part on
            // failure. Later slots are still zeroed.
            parts_[i] = part_t{i, constrained, i, nullptr, i};
            if (!constrained)
                return false;
            parts_[i].support = bdd_get_support(constrained);
            if (report) {
                fprintf(quorout, "(#%d->%d),", i, bdd_size(fn));
                fprintf(quorout, "(#%d->%d),", i, bdd_size(constrained));
                fflush(quorout);
            }
        }
        if (report && settings_.closing_bracket)
            fprintf(quorout, "]\n");
        return true;
    }

    /* step 3: the variables to quantify and the parts using them */
    void remember_variables(array_t* keep) {
        // Whatever keep does not name gets quantified: with three variables and keep holding only
        // variable 1, variables 0 and 2 are remembered.
        std::vector<bool> kept(vars_.size(), false);
        for (int i = 0; i < array_length(keep); i++) {
            int id = bdd_top_var_id(array_item(bdd_t*, keep, i));
            if (id >= 0 && id < (int)kept.size())
                kept[id] = true;
        }
        for (int v = 0; v < (int)vars_.size(); v++) {
            if (kept[v])
                continue;
            for (part_t& part : parts_)
                if (var_set_get_elt(part.support, v))
                    vars_[v].parts.push_back(part.index);
            // Set even when no part uses the variable; quantify_single_users clears such entries.
            vars_[v].remembered = true;
        }
    }

    /* step 4: every part at its leaf, in the queue */
    void place_on_tree(int k) {
        tree_ = std::make_unique<merge_tree_t>(k);
        count_.assign(2 * k - 1, 0);
        queue_ = init_queue(k, compare_parts, print_part);
        for (part_t& part : parts_) {
            part.tree_node = tree_->leaf[part.index];
            count_[part.tree_node]++;
            // The queue orders by tree_node and key, so both must be set before a part goes in and
            // may change only while it is out.
            put_queue(queue_, &part);
        }
    }

    /* step 5: a variable of one part leaves it at once */
    bool quantify_single_users() {
        for (int v = 0; v < (int)vars_.size(); v++) {
            pending_var_t& var = vars_[v];
            // After this pass each variable still remembered has at least two users, which
            // move_variables relies on when it tests for exactly two.
            if (!var.remembered || var.parts.size() > 1)
                continue;
            if (var.parts.size() == 1) {
                part_t& part = parts_[var.parts[0]];
                if (!quantify(part, {v}))
                    return false;
            }
            var.remembered = false;
            var.parts.clear();
        }
        return true;
    }

    // Replaces the part's BDD only on success; on failure the old one stays and the destructor
    // frees it.
    bool quantify(part_t& part, const std::vector<int>& ids) {
        array_t* vars = variables(ids);
        bdd_t* smoothed = bdd_smooth(part.bdd, vars);
        free_variables(vars);
        if (!smoothed)
            return false;
        bdd_free(part.bdd);
        part.bdd = smoothed;
        return true;
    }

    // The caller owns both the array and the BDDs in it and gives them back through
    // free_variables.
    array_t* variables(const std::vector<int>& ids) {
        array_t* vars = array_make(bdd_t*, (int)ids.size());
        for (int id : ids)
            array_store_last(bdd_t*, vars, bdd_get_variable(manager_, (unsigned int)id));
        return vars;
    }

    static void free_variables(array_t* vars) {
        for (int i = 0; i < array_length(vars); i++)
            bdd_free(array_item(bdd_t*, vars, i));
        array_free(vars);
    }

    /* step 6: merge the two first parts until one is left */
    bdd_t* merge_all(int k) {
        for (;;) {
            // Checked once per merge, so a single long BDD operation is not interrupted.
            if (util_time_limit_expired())
                return nullptr;
            part_t* a = (part_t*)get_queue(queue_);
            part_t* b = (part_t*)get_queue(queue_);
            // No second part means that a holds the whole product. It is duplicated because the
            // destructor frees the part's own BDD.
            if (!b) {
                if (settings_.verbose > 2 && settings_.closing_bracket)
                    fprintf(quorout, "\n");
                return bdd_dup(a->bdd);
            }
            // Must come before the product: it picks the variables that may be quantified now and
            // widens a's support to cover b's.
            std::vector<int> quantified = move_variables(*a, *b);
            bdd_t* product;
            if (quantified.empty()) {
                product = bdd_and(a->bdd, b->bdd, 1, 1);
            } else {
                array_t* vars = variables(quantified);
                // Conjoins and quantifies in one operation, which avoids building the full product
                // first.
                product = bdd_and_smooth(a->bdd, b->bdd, vars);
                free_variables(vars);
            }
            if (!product)
                return nullptr;
            bdd_free(a->bdd);
            a->bdd = product;
            count_[b->tree_node]--;
            // Once a is alone at its node it climbs to the parent. With k = 5, parts 0 and 1 merge
            // at nodes 0 and 1, and the result waits at node 2 for part 2 at node 3.
            if (count_[a->tree_node] == 1) {
                count_[a->tree_node]--;
                a->tree_node = tree_->parent[a->tree_node];
                count_[a->tree_node]++;
            }
            a->key += k;
            put_queue(queue_, a);
            if (settings_.verbose > 2) {
                if (quantified.empty())
                    fprintf(quorout, "(#%d->#%d,%d),", b->index, a->index, bdd_size(product));
                else
                    fprintf(quorout, "(s%d/#%d->#%d,%d),", (int)quantified.size(), b->index,
                            a->index, bdd_size(product));
                fflush(quorout);
            }
            release(*b);
        }
    }

    // Moves b's variables over to a; those that only a and b still use are
    // returned for quantification and forgotten.
    std::vector<int> move_variables(part_t& a, part_t& b) {
        std::vector<int> quantified;
        for (int v = 0; v < (int)vars_.size(); v++) {
            pending_var_t& var = vars_[v];
            if (!var.remembered || !var_set_get_elt(b.support, v))
                continue;
            // Only b used v, so a takes its place in the list and the number of users stays the
            // same.
            if (!var_set_get_elt(a.support, v)) {
                var_set_set_elt(a.support, v);
                drop_part(var.parts, b.index);
                var.parts.push_back(a.index);
            } else if (var.parts.size() == 2) {
                quantified.push_back(v);
                var.remembered = false;
                var.parts.clear();
            } else {
                drop_part(var.parts, b.index);
            }
        }
        return quantified;
    }

    bdd_manager_t* manager_;
    incr_and_smooth_settings_t settings_;
    std::vector<pending_var_t> vars_;
    std::vector<part_t> parts_;
    std::unique_ptr<merge_tree_t> tree_;
    // Number of live parts at each tree node.
    std::vector<int> count_;
    queue_t* queue_ = nullptr;
};

} // namespace

bdd_t* incr_and_smooth(bdd_manager_t* manager, array_t* fns, bdd_t* care, array_t* keep,
                       const incr_and_smooth_settings_t& settings) {
    incremental_product_t product(manager, settings);
    return product.run(fns, care, keep);
}

// Takes the manager from care and its current variable count, so every variable of the manager not
// in keep is quantified.
bdd_t* bdd_incr_and_smooth(array_t* fns, bdd_t* care, array_t* keep, verif_options_t* options) {
    bdd_manager_t* manager = bdd_get_manager(care);
    incr_and_smooth_settings_t settings{bdd_num_vars(manager), options->verbose, true};
    return incr_and_smooth(manager, fns, care, keep, settings);
}
