// The range (image) of a vector of functions, as a node over one variable
// node per function: members that share no BDD variable are independent,
// pairs are solved directly and larger groups split on their first member.
#include <algorithm>
#include <vector>

#include "simplify/simplify_internal.h"
#include "var_set/var_set.h"

namespace {

// One member of the vector: its function and the node standing for it.
struct member_t {
    bdd_ptr f;
    node_t* var;
};

node_ptr constant(int value) { return node_ptr(node_constant(value)); }
node_ptr literal(node_t* var, int phase) { return node_ptr(node_literal(var, phase)); }
node_ptr conjoin(const node_ptr& a, const node_ptr& b) { return node_ptr(node_and(a.get(), b.get())); }
node_ptr disjoin(const node_ptr& a, const node_ptr& b) { return node_ptr(node_or(a.get(), b.get())); }

node_ptr range_of(std::vector<member_t> members, bdd_manager_t* manager);

// Step 3: groups of members (by position) connected through shared BDD
// variables, each group's members ascending, groups by their first member.
std::vector<std::vector<int>> group_by_support(const std::vector<member_t>& members,
                                               bdd_manager_t* manager) {
    int n = (int)members.size();
    std::vector<var_set_t*> support(n);
    std::vector<std::vector<int>> groups(n);
    for (int i = 0; i < n; i++) {
        support[i] = bdd_get_support(members[i].f.get());
        groups[i].push_back(i);
    }
    int variables = bdd_num_vars(manager);
    for (int v = 0; v < variables; v++) {
        int first = -1;
        for (int i = 0; i < n; i++) {
            if (!support[i] || !var_set_get_elt(support[i], v))
                continue;
            if (first < 0) {
                first = i;
                continue;
            }
            /* join set i into the first set holding v */
            var_set_or(support[first], support[first], support[i]);
            groups[first].insert(groups[first].end(), groups[i].begin(), groups[i].end());
            groups[i].clear();
            var_set_free(support[i]);
            support[i] = nullptr;
        }
    }
    std::vector<std::vector<int>> result;
    for (int i = 0; i < n; i++) {
        if (support[i])
            var_set_free(support[i]);
        if (!groups[i].empty()) {
            std::sort(groups[i].begin(), groups[i].end());
            result.push_back(groups[i]);
        }
    }
    return result;
}

// z when g is 1, z' when g is 0, else 1.
node_ptr value_literal(bdd_t* g, node_t* z) {
    if (bdd_is_tautology(g, 1))
        return literal(z, 1);
    if (bdd_is_tautology(g, 0))
        return literal(z, 0);
    return constant(1);
}

// The range of two members f (variable y) and g (variable z).
node_ptr pair_range(member_t& f, member_t& g) {
    bdd_ptr g1 = simp_checked(bdd_cofactor(g.f.get(), f.f.get()));
    bdd_ptr not_f = simp_not(f.f.get());
    bdd_ptr g0 = simp_checked(bdd_cofactor(g.f.get(), not_f.get()));
    node_ptr when_one = conjoin(literal(f.var, 1), value_literal(g1.get(), g.var));
    node_ptr when_zero = conjoin(literal(f.var, 0), value_literal(g0.get(), g.var));
    return disjoin(when_one, when_zero);
}

// The group with its first member fixed to `value` and every other member
// constrained by the first (value 1) or by its complement (value 0).
std::vector<member_t> split(std::vector<member_t>& group, int value, bdd_manager_t* manager) {
    bdd_ptr care = value ? simp_dup(group[0].f.get()) : simp_not(group[0].f.get());
    std::vector<member_t> half;
    half.push_back(member_t{simp_checked(value ? bdd_one(manager) : bdd_zero(manager)),
                            group[0].var});
    for (size_t i = 1; i < group.size(); i++)
        half.push_back(
            member_t{simp_checked(bdd_cofactor(group[i].f.get(), care.get())), group[i].var});
    return half;
}

node_ptr group_range(std::vector<member_t> group, bdd_manager_t* manager) {
    if (group.size() == 1)
        return constant(1);
    if (group.size() == 2)
        return pair_range(group[0], group[1]);
    std::vector<member_t> positive = split(group, 1, manager);
    std::vector<member_t> negative = split(group, 0, manager);
    group.clear();
    node_ptr first = range_of(std::move(positive), manager);
    return disjoin(first, range_of(std::move(negative), manager));
}

node_ptr range_of(std::vector<member_t> members, bdd_manager_t* manager) {
    simp_poll_time_limit();

    /* step 1: constant members become literals */
    node_ptr constants = constant(1);
    std::vector<member_t> free_members;
    for (member_t& m : members) {
        if (bdd_is_tautology(m.f.get(), 1))
            constants = conjoin(constants, literal(m.var, 1));
        else if (bdd_is_tautology(m.f.get(), 0))
            constants = conjoin(constants, literal(m.var, 0));
        else
            free_members.push_back(std::move(m));
    }
    members.clear();

    /* step 2: a single free function takes both values */
    if (free_members.size() <= 1)
        return constants;

    /* steps 3 and 4: the groups' ranges joined */
    std::vector<std::vector<int>> groups = group_by_support(free_members, manager);
    node_ptr joined = constant(1);
    for (const std::vector<int>& positions : groups) {
        std::vector<member_t> group;
        for (int i : positions)
            group.push_back(std::move(free_members[i]));
        joined = conjoin(joined, group_range(std::move(group), manager));
    }

    /* step 5 */
    return conjoin(constants, joined);
}

} // namespace

node_t* simp_bull_cofactor(array_t* functions, array_t* variables, bdd_manager_t* manager,
                           st_table_t*) {
    std::vector<member_t> members;
    for (int i = 0; i < array_length(functions); i++)
        members.push_back(
            member_t{bdd_ptr(array_item(bdd_t*, functions, i)), array_item(node_t*, variables, i)});
    array_free(functions);
    array_free(variables);
    try {
        return range_of(std::move(members), manager).release();
    } catch (const simp_gave_up&) {
        return nullptr;
    }
}
