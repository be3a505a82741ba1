// Public interface of the node package: the node record with its fanin
// array and fanout lists, node daemons, node names, node functions, printing
// and checking, the node index, and the sizing of the minimiser's cube space
// for node operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>
#include <vector>

#include "array/array.h"
#include "espresso/espresso.h"
#include "list/list.h"
#include "st/st.h"

struct network_t;
struct node_t;

void init_node();
void end_node();

// Sizes the minimiser's cube space for n binary variables: spaces of up to
// 100 variables are cut from one 100-variable space, larger ones built
// exactly.
int define_cube_size(int n);
// Tears the cube space down.
void undefine_cube_size();
// Builds a space of exactly n binary variables, never shrinking one.
int cautious_define_cube_size(int n);

/* ------------------------------------------------------------------------ */
/* Node record                                                               */
/* ------------------------------------------------------------------------ */

enum node_type_t : unsigned char {
    NODE_PI = 0,
    NODE_PO = 1,
    NODE_INTERNAL = 2,
    NODE_UNASSIGNED = 3, // after allocation; a network makes it internal
};

// One use of a node as a fanin: the node that reads it and the position.
struct fanout_t {
    node_t* fanout;
    int pin;
};

// The packages' slots of a node (one word each, null until a package writes
// one). They live in a side block of the node made on the first write of a
// non-null value, so that a node no package annotated carries one null
// pointer for all of them (the delay record, see NODE_DELAY_SIDE, can do
// without the block). node->x_slot reads and writes a
// slot as a plain pointer member would (cast to a pointer type, tested,
// compared with null, assigned).
enum node_slot_index_t {
    NODE_SIM_SLOT = 0,
    NODE_FACTOR_SLOT,
    NODE_MAP_SLOT,
    NODE_SIMPLIFY_SLOT,
    NODE_BDD_SLOT,
    NODE_ACT_SLOT,
    NODE_ITE_SLOT,
    NODE_BUFFER_SLOT,
    NODE_DC_SLOT,
    NODE_FANOUT_EST_SLOT,
    NODE_ATPG_SLOT,
    NODE_ASTG_SLOT,
    NODE_SLOT_COUNT
};

// Slot `index` of the node: null when never written.
inline void* node_slot_get(const node_t* node, node_slot_index_t index);
// Writes slot `index`; the node's side block is made when a non-null value
// is the first one written. Writing null where there is no block changes
// nothing and is done inline.
inline void node_slot_set(node_t* node, node_slot_index_t index, void* value);
// The part of node_slot_set that goes through the side block, making it when
// it is missing.
void node_slot_set_in_block(node_t* node, node_slot_index_t index, void* value);

// The side block holds the package slots and, after them, the node's cached
// don't-care and off-set covers, which few nodes ever have.
constexpr int NODE_D_SIDE = NODE_SLOT_COUNT;
constexpr int NODE_R_SIDE = NODE_SLOT_COUNT + 1;
// The delay record's word: in the side block when the node has one, else
// in the node's word for the block itself, marked by its lowest bit.
constexpr int NODE_DELAY_SIDE = NODE_SLOT_COUNT + 2;
constexpr int NODE_SIDE_COUNT = NODE_SLOT_COUNT + 3;
// Word `index` of the node's side block, null when it has none; writing
// makes the block when a non-null value is the first one written.
inline void* node_side_get(const node_t* node, int index);
void node_side_set(node_t* node, int index, void* value);

// A value the node keeps elsewhere (in its side block, or following from
// its own list item), seen as a pointer member of the node: read, cast,
// tested, compared and assigned as a pointer member would be. `Access` says
// where the value lives: `Access::pointer` is its type, `Access::get(node)`
// reads it and `Access::set(node, value)` writes it. Such a member takes no
// room of its own (every one shares one byte of the node, see node_t),
// finds the node from its own address and cannot be copied out of the node.
template <class Access> class node_member_t;

// The conversions and comparisons of a member holding a typed pointer: it
// converts to that pointer, is followed with ->, and compares with null,
// with such pointers and with other members.
template <class Member, class Pointer> class node_member_ops_t {
  public:
    operator Pointer() const { return self().get(); }
    Pointer operator->() const { return self().get(); }

    friend bool operator==(const Member& a, std::nullptr_t) { return !a.get(); }
    friend bool operator==(std::nullptr_t, const Member& a) { return !a.get(); }
    friend bool operator!=(const Member& a, std::nullptr_t) { return a.get(); }
    friend bool operator!=(std::nullptr_t, const Member& a) { return a.get(); }
    template <class T, class = std::enable_if_t<std::is_convertible<T*, const std::remove_pointer_t<Pointer>*>::value>>
    friend bool operator==(const Member& a, T* p) {
        return a.get() == p;
    }
    template <class T, class = std::enable_if_t<std::is_convertible<T*, const std::remove_pointer_t<Pointer>*>::value>>
    friend bool operator==(T* p, const Member& a) {
        return a.get() == p;
    }
    template <class T, class = std::enable_if_t<std::is_convertible<T*, const std::remove_pointer_t<Pointer>*>::value>>
    friend bool operator!=(const Member& a, T* p) {
        return a.get() != p;
    }
    template <class T, class = std::enable_if_t<std::is_convertible<T*, const std::remove_pointer_t<Pointer>*>::value>>
    friend bool operator!=(T* p, const Member& a) {
        return a.get() != p;
    }
    template <class Other>
    friend bool operator==(const Member& a, const node_member_t<Other>& b) {
        return a.get() == b.get();
    }
    template <class Other>
    friend bool operator!=(const Member& a, const node_member_t<Other>& b) {
        return a.get() != b.get();
    }

  private:
    const Member& self() const { return static_cast<const Member&>(*this); }
};

// The same for a member holding an untyped word (a package's slot, the
// delay record): it is cast to any pointer type, tested, read as a small
// number, and compared with null, with any pointer and with other members.
template <class Member> class node_member_ops_t<Member, void*> {
  public:
    template <class T> operator T*() const { return (T*)self().get(); }
    explicit operator bool() const { return self().get() != nullptr; }
    // Slots that hold a small number instead of a pointer.
    explicit operator long() const { return (long)self().get(); }
    explicit operator long long() const { return (long long)self().get(); }

    friend bool operator==(const Member& a, std::nullptr_t) { return !a.get(); }
    friend bool operator==(std::nullptr_t, const Member& a) { return !a.get(); }
    friend bool operator!=(const Member& a, std::nullptr_t) { return a.get(); }
    friend bool operator!=(std::nullptr_t, const Member& a) { return a.get(); }
    template <class T> friend bool operator==(const Member& a, T* p) {
        return a.get() == (const void*)p;
    }
    template <class T> friend bool operator==(T* p, const Member& a) {
        return a.get() == (const void*)p;
    }
    template <class T> friend bool operator!=(const Member& a, T* p) {
        return a.get() != (const void*)p;
    }
    template <class T> friend bool operator!=(T* p, const Member& a) {
        return a.get() != (const void*)p;
    }
    template <class Other>
    friend bool operator==(const Member& a, const node_member_t<Other>& b) {
        return a.get() == b.get();
    }
    template <class Other>
    friend bool operator!=(const Member& a, const node_member_t<Other>& b) {
        return a.get() != b.get();
    }

  private:
    const Member& self() const { return static_cast<const Member&>(*this); }
};

template <class Access>
class node_member_t : public node_member_ops_t<node_member_t<Access>, typename Access::pointer> {
  public:
    using pointer = typename Access::pointer;

    node_member_t() = default;
    node_member_t(const node_member_t&) = delete;

    pointer operator=(pointer value) {
        Access::set(owner(), value);
        return value;
    }
    pointer operator=(const node_member_t& other) { return *this = other.get(); }

    pointer get() const { return Access::get(owner()); }

  private:
    inline node_t* owner() const;
};

// A package's slot (node->sim_slot, ...).
template <int Index> struct node_slot_access_t {
    using pointer = void*;
    static void* get(const node_t* node) {
        return node_slot_get(node, (node_slot_index_t)Index);
    }
    static void set(node_t* node, void* value) {
        node_slot_set(node, (node_slot_index_t)Index, value);
    }
};
template <int Index> using node_slot_member_t = node_member_t<node_slot_access_t<Index>>;

// A cached cover of the node kept in its side block (node->D, node->R).
template <int Index> struct node_cover_access_t {
    using pointer = set_family_t*;
    static set_family_t* get(const node_t* node) {
        return (set_family_t*)node_side_get(node, Index);
    }
    static void set(node_t* node, set_family_t* cover) { node_side_set(node, Index, cover); }
};
template <int Index> using node_cover_member_t = node_member_t<node_cover_access_t<Index>>;

// The node's delay record (node->delay_slot). A node whose only annotation
// is its delay record keeps it in the word of the side block, marked by the
// lowest bit (records are aligned), so that it needs no block; with a block
// the record has its own word there.
struct node_delay_access_t {
    using pointer = void*;
    static inline void* get(const node_t* node);
    static inline void set(node_t* node, void* record);
};
using node_delay_member_t = node_member_t<node_delay_access_t>;

// The node's own item of its network's node list and the network itself
// (node->net_handle, node->network). Both follow from the item, which the
// node record holds: the handle is the item while it is linked into a list
// and null otherwise, and a network keeps its node list just before its own
// record (network_alloc), so the item's list gives the network. Assigning
// the value that follows from the item is free; any other value (a network
// a node is made to belong to for a while, a handle set by hand) is kept
// aside for the node until the value that follows is assigned again or the
// node is released.
struct node_network_access_t {
    using pointer = network_t*;
    static inline network_t* get(const node_t* node);
    static inline void set(node_t* node, network_t* network);
};
using node_network_member_t = node_member_t<node_network_access_t>;

struct node_net_handle_access_t {
    using pointer = lsHandle_t*;
    static inline lsHandle_t* get(const node_t* node);
    static inline void set(node_t* node, lsHandle_t* handle);
};
using node_net_handle_member_t = node_member_t<node_net_handle_access_t>;

// A node's fanout list, kept in the node record itself. It reads as a
// pointer to the list (node->fanout->first, lsLength(node->fanout)); it
// cannot be copied out of the node.
struct node_fanout_list_t {
    lsList_t list;

    node_fanout_list_t() = default;
    node_fanout_list_t(const node_fanout_list_t&) = delete;
    node_fanout_list_t& operator=(const node_fanout_list_t&) = delete;

    lsList_t* operator->() const { return const_cast<lsList_t*>(&list); }
    operator lsList_t*() const { return const_cast<lsList_t*>(&list); }
};

// One fanin position of a node in a network: the fanout record {node, i}
// at fanin i and the list item that holds it there. A node keeps the items
// of all its positions in one block (see fan.cpp).
struct node_fanout_item_t {
    lsHandle_t item;
    fanout_t record;
};

// The network whose node list is `list` (see network_alloc).
inline network_t* node_network_of_list(lsList_t* list) {
    return (network_t*)((char*)list + sizeof(lsList_t));
}

// The network and handle kept aside for a node (see node_network_member_t),
// and the assignments that keep a value aside or end its keeping.
network_t* node_network_aside(const node_t* node);
lsHandle_t* node_net_handle_aside(const node_t* node);
void node_set_network_aside(node_t* node, network_t* network);
void node_set_net_handle_aside(node_t* node, lsHandle_t* handle);

class node_fanin_handles_t;

// The handle of one fanin position's item, as node->fanin_fanout[i] gives
// it: reads as an lsHandle_t* (null when the node has no block or the
// position's handle was set to null); assigning null hides the handle,
// assigning the position's own item shows it again.
class node_fanin_handle_t {
  public:
    node_fanin_handle_t(std::nullptr_t) : handles(nullptr), index(0) {}
    node_fanin_handle_t(node_fanin_handles_t* handles, int index)
        : handles(handles), index(index) {}
    node_fanin_handle_t(const node_fanin_handle_t&) = default;
    node_fanin_handle_t& operator=(const node_fanin_handle_t&) = delete;

    inline lsHandle_t* get() const;
    operator lsHandle_t*() const { return get(); }
    lsHandle_t* operator->() const { return get(); }
    lsHandle_t* operator=(lsHandle_t* handle);

  private:
    node_fanin_handles_t* handles;
    int index;
};

// The handles of a node's fanout records at its fanins, by position. It
// holds only the pointer to the node's block of items, from which each
// handle follows; it tests as false when the node has no block.
class node_fanin_handles_t {
  public:
    node_fanin_handles_t() = default;
    node_fanin_handles_t(const node_fanin_handles_t&) = delete;
    node_fanin_handles_t& operator=(const node_fanin_handles_t&) = delete;

    explicit operator bool() const { return block != nullptr; }
    node_fanin_handle_t operator[](int i) { return node_fanin_handle_t(this, i); }

    node_fanout_item_t* block; // the items of positions 0 .. nin-1, or null
    inline node_t* owner() const;
};

// The bit of node->fanin_handles_hidden that hides position i's handle:
// one bit each for positions 0 to 6, one for all further positions.
constexpr unsigned char node_fanin_hidden_bit(int i) {
    return (unsigned char)(1u << (i < 7 ? i : 7));
}

struct node_t {
    char* name;       // long name, owned; null until assigned
    char* short_name; // short name, owned; null until assigned
    int id;           // unique, never reused; orders fanin lists
    node_type_t type;
    unsigned char fanin_changed : 1;   // set when the fanin array is replaced
    unsigned char fanout_changed : 1;  // tested by fanout loops
    unsigned char fanins_distinct : 1; // no fanin appears twice
    unsigned char flag_reserved : 1;
    unsigned char cover_minimal : 1; // no cube of F contains another
    // node->network and node->net_handle hold values kept aside.
    unsigned char network_aside : 1;
    unsigned char net_handle_aside : 1;
    // Where the block behind fanin_fanout came from: one of the pools of
    // blocks by fanin count (some with room for the fanin array), or 0 for
    // the allocator.
    unsigned char fanin_fanout_pool;
    // The positions whose handles were set to null, and the slots and cached
    // covers of the side block as members, which take no room: one shared
    // byte.
    union {
        unsigned char fanin_handles_hidden;
        node_slot_member_t<NODE_SIM_SLOT> sim_slot;
        node_slot_member_t<NODE_FACTOR_SLOT> factor_slot;
        node_slot_member_t<NODE_MAP_SLOT> map_slot;
        node_slot_member_t<NODE_SIMPLIFY_SLOT> simplify_slot;
        node_slot_member_t<NODE_BDD_SLOT> bdd_slot;
        node_slot_member_t<NODE_ACT_SLOT> act_slot;
        node_slot_member_t<NODE_ITE_SLOT> ite_slot;
        node_slot_member_t<NODE_BUFFER_SLOT> buffer_slot;
        node_slot_member_t<NODE_DC_SLOT> dc_slot;
        node_slot_member_t<NODE_FANOUT_EST_SLOT> fanout_est_slot;
        node_slot_member_t<NODE_ATPG_SLOT> atpg_slot;
        node_slot_member_t<NODE_ASTG_SLOT> astg_slot;
        node_cover_member_t<NODE_D_SIDE> D; // cached don't-care set
        node_cover_member_t<NODE_R_SIDE> R; // cached off-set
        node_network_member_t network;      // owning network, or null
        node_net_handle_member_t net_handle; // place in the network's node list
        node_delay_member_t delay_slot;      // the delay record
    };
    int nin;
    int spare;
    node_t** fanin;            // nin fanins, null when nin is 0
    node_fanout_list_t fanout; // fanout_t records, in order of addition
    node_fanin_handles_t fanin_fanout; // per fanin position, this node's record there
    set_family_t* F;           // on-set over the fanins
    node_t* copy;              // the node's copy while a network is copied
    lsHandle_t net_item;       // the node's item of its network's node list
    // The side block of the slots, covers and delay record, or null; or the
    // delay record alone, marked by the lowest bit.
    void** slot_block;
};

node_t* node_fanin_handles_t::owner() const {
    return (node_t*)((char*)this - offsetof(node_t, fanin_fanout));
}

lsHandle_t* node_fanin_handle_t::get() const {
    if (!handles || !handles->block ||
        (handles->owner()->fanin_handles_hidden & node_fanin_hidden_bit(index)))
        return nullptr;
    return &handles->block[index].item;
}

template <class Access> node_t* node_member_t<Access>::owner() const {
    return (node_t*)((char*)this - offsetof(node_t, sim_slot));
}

network_t* node_network_access_t::get(const node_t* node) {
    if (node->network_aside)
        return node_network_aside(node);
    return node->net_item.list ? node_network_of_list(node->net_item.list) : nullptr;
}

lsHandle_t* node_net_handle_access_t::get(const node_t* node) {
    if (node->net_handle_aside)
        return node_net_handle_aside(node);
    return node->net_item.list ? const_cast<lsHandle_t*>(&node->net_item) : nullptr;
}

void node_network_access_t::set(node_t* node, network_t* network) {
    if (node->network_aside ||
        network != (node->net_item.list ? node_network_of_list(node->net_item.list) : nullptr))
        node_set_network_aside(node, network);
}

void node_net_handle_access_t::set(node_t* node, lsHandle_t* handle) {
    if (node->net_handle_aside || handle != (node->net_item.list ? &node->net_item : nullptr))
        node_set_net_handle_aside(node, handle);
}

// 1 when the node's word for its side block holds the delay record alone.
inline bool node_side_is_delay(const node_t* node) {
    return ((std::uintptr_t)node->slot_block & 1) != 0;
}

inline void* node_side_get(const node_t* node, int index) {
    return node->slot_block && !node_side_is_delay(node) ? node->slot_block[index] : nullptr;
}

void* node_delay_access_t::get(const node_t* node) {
    void** block = node->slot_block;
    if (!block)
        return nullptr;
    if (node_side_is_delay(node))
        return (void*)((std::uintptr_t)block & ~(std::uintptr_t)1);
    return block[NODE_DELAY_SIDE];
}

void node_delay_access_t::set(node_t* node, void* record) {
    if (!node->slot_block || node_side_is_delay(node))
        node->slot_block = record ? (void**)((std::uintptr_t)record | 1) : nullptr;
    else
        node->slot_block[NODE_DELAY_SIDE] = record;
}

inline void* node_slot_get(const node_t* node, node_slot_index_t index) {
    return node_side_get(node, index);
}

inline void node_slot_set(node_t* node, node_slot_index_t index, void* value) {
    if (node->slot_block || value)
        node_slot_set_in_block(node, index, value);
}

// A new node: no names, unassigned, the next id, no fanins, an empty fanout
// list, no covers, no network; the alloc daemons have run on it.
node_t* node_alloc();
// Releases a node with its names, fanin array, fanout list, covers; the free
// daemons run after those are released. The node must already be detached
// from its network. Null is ignored.
void node_free(node_t* node);
// A copy (new id, same fanin nodes, copied names and covers, no network, no
// fanouts); the dup daemons run with the node and its copy. Null for null.
node_t* node_dup(node_t* node);
// A new array holding the same n node pointers.
node_t** nodevec_dup(node_t** array, int n);
// The node's function changed: drops D and R, runs the invalid daemons and
// clears the flags that described the old cover.
void node_invalid(node_t* node);

/* ------------------------------------------------------------------------ */
/* Node daemons                                                              */
/* ------------------------------------------------------------------------ */

enum node_daemon_kind_t {
    DAEMON_ALLOC = 0,
    DAEMON_FREE = 1,
    DAEMON_INVALID = 2,
    DAEMON_DUP = 3,
};

// A daemon gets the node; a dup daemon also the copy (null for other kinds).
typedef void (*node_daemon_t)(node_t* node, node_t* copy);

// The most recently registered daemon of a kind runs first.
void node_register_daemon(node_daemon_kind_t kind, node_daemon_t daemon);
void node_discard_all_daemons();

/* ------------------------------------------------------------------------ */
/* Fanins and fanouts                                                        */
/* ------------------------------------------------------------------------ */

network_t* node_network(node_t* node);
node_type_t node_type(node_t* node);
int node_num_fanin(node_t* node);
node_t* node_get_fanin(node_t* node, int i);
// The first position of fanin among the node's fanins, -1 when absent.
int node_get_fanin_index(node_t* node, node_t* fanin);
int node_num_fanout(node_t* node);
node_t* node_get_fanout(node_t* node, int i);
// The node's fanouts as they are now, in fanout order: a copy that stays
// valid while fanouts are moved or removed.
std::vector<node_t*> node_fanouts(node_t* node);

// A generator over the fanout records; node_fanout_gen hands out the next
// fanout node (and its pin when asked) and releases the generator at the end.
lsGen_t* node_fanout_init_gen(node_t* node);
node_t* node_fanout_gen(lsGen_t* gen, int* pin);

// Enters the node in its fanins' fanout lists (last fanin first), keeping the
// handles; and takes it out again through them.
void fanin_add_fanout(node_t* node);
void fanin_remove_fanout(node_t* node);
// Drops every record of the node's fanout list and its own records in its
// fanins' lists (their block stays with the node), for rebuilding them all.
void node_discard_fanout_records(node_t* node);
// Replaces the first fanin `old` (or the fanin at position i) by `fanin`,
// moving the fanout record; 1 when replaced, 0 when there was nothing to
// replace. The cover is kept: `fanin` takes over the old variable.
int node_patch_fanin(node_t* node, node_t* old, node_t* fanin);
int node_patch_fanin_index(node_t* node, int i, node_t* fanin);

// The fatal stop of the access forms below, by code.
[[noreturn]] void node_error(int code);

// Positions 0 .. nin-1; replacing the node's fanins inside the loop is fatal.
#define foreach_fanin(node, i, p)                                                                  \
    for ((node)->fanin_changed = 0, (i) = 0; ((node)->fanin_changed ? (node_error(4), 0) : 1) &&   \
                                             (i) < (node)->nin && (((p) = (node)->fanin[i]), 1);   \
         (i)++)

// Fanout nodes in list order (and the pin at each). Leaving the loop early
// leaves the generator to the caller (lsFinish).
#define foreach_fanout(node, gen, p)                                                               \
    for ((node)->fanout_changed = 0, (gen) = node_fanout_init_gen(node);                           \
         ((node)->fanout_changed ? (node_error(5), 0) : 1) &&                                      \
         ((p) = node_fanout_gen((gen), nullptr)) != nullptr;)

#define foreach_fanout_pin(node, gen, p, pin)                                                      \
    for ((node)->fanout_changed = 0, (gen) = node_fanout_init_gen(node);                           \
         ((node)->fanout_changed ? (node_error(5), 0) : 1) &&                                      \
         ((p) = node_fanout_gen((gen), &(pin))) != nullptr;)

// The i-th cube of the node's on-set.
inline set_t node_get_cube(node_t* node, int i) {
    if (!node->F)
        node_error(0);
    if (i < 0 || i >= node->F->count)
        node_error(1);
    return sf_set(node->F, i);
}

// The two parts of variable i of a cube: 1 complemented literal, 2 positive
// literal, 3 absent, 0 empty.
inline unsigned int node_variable_bits(const unsigned int* cube, int i) {
    return (cube[(2 * i) / 32 + 1] >> ((2 * i) % 32)) & 3u;
}

// Variable j of a cube: 0 complemented literal, 1 positive literal, 2 absent.
inline int node_get_literal(const unsigned int* cube, int j) {
    int bits = (int)node_variable_bits(cube, j);
    if (bits == 0)
        node_error(2);
    return bits - 1;
}

/* ------------------------------------------------------------------------ */
/* Names                                                                     */
/* ------------------------------------------------------------------------ */

// A node's name as stored: node_name_save makes a copy (null for null)
// that costs no allocator header when short; node_name_free releases a
// name made so or by the allocator (util_strsav) and sets it null. A node's
// names are released only through it.
char* node_name_save(const char* name);
void node_name_free(char*& name);

// Which name node_name shows: LONG_NAME_MODE, any other value short names.
constexpr int LONG_NAME_MODE = 0;
constexpr int SHORT_NAME_MODE = 1;
extern int name_mode;

// The display name: the name of the current mode (made when missing), in
// braces for primary outputs and for internal nodes that drive real primary
// outputs (their names, in fanout order). Valid until the next call.
const char* node_name(node_t* node);
// The long name as stored (may be null).
char* node_long_name(node_t* node);
// Replace the long name by a fresh made-up one "[N]", the short name by the
// next short name a ... z, a0 ... z0, a1 ...
void node_assign_name(node_t* node);
void node_assign_short_name(node_t* node);
void node_name_counters(int* long_index, int* short_index);
void node_advance_name_counters(int long_by, int short_by);
// The id the next node gets; passing over ids as if nodes had been made.
int node_next_id();
void node_skip_ids(int count);
// 1 when the name reads "[N]" (N stored through number), else 0.
int node_is_madeup_name(const char* name, int* number);
// Renumber the made-up long names from [0], or give every node a new short
// name from "a" on; each rebuilds its name table.
void network_reset_long_name(network_t* network);
void network_reset_short_name(network_t* network);
// A new, empty table of node names (long or short) to nodes, of about
// `count` bins, which hold three quarters as many names before the table
// grows: its searches stay short however many names it gets.
st_table_t* node_name_table_alloc(int count);
// Rebuilds the long-name and/or short-name table from the network's nodes.
void network_rehash_names(network_t* network, int long_names, int short_names);

/* ------------------------------------------------------------------------ */
/* Node functions                                                            */
/* ------------------------------------------------------------------------ */

// A node's function is a cover over its fanins, two parts per fanin: part
// 2i (fanin i may be 0) and part 2i+1 (it may be 1). Every constructor below
// returns a new node of no network, unassigned, without names, in minimum
// base: no fanin twice and every fanin used by some cube.

enum node_function_t {
    FUNC_PI = 0,
    FUNC_PO = 1,
    FUNC_ZERO = 2,
    FUNC_ONE = 3,
    FUNC_BUF = 4,
    FUNC_INV = 5,
    FUNC_AND = 6,
    FUNC_OR = 7,
    FUNC_COMPLEX = 8,
    FUNC_UNDEFINED = 9,
};

// Sets the minimiser's option flags to the values node operations expect.
void set_espresso_flags();

// A node taking over the cover and the fanin array as they are.
node_t* node_create(set_family_t* F, node_t** fanin, int nin);
node_t* node_constant(int phase);
// The positive (phase 1) or complemented (phase 0) literal of a fanin.
node_t* node_literal(node_t* fanin, int phase);
node_t* node_and(node_t* f, node_t* g);
node_t* node_or(node_t* f, node_t* g);
node_t* node_not(node_t* f);
node_t* node_xor(node_t* f, node_t* g);
node_t* node_xnor(node_t* f, node_t* g);
// The largest cube dividing every cube of the node.
node_t* node_largest_cube_divisor(node_t* f);
// A copy with the fanins in name order and the cubes in print order.
node_t* node_sort_for_printing(node_t* f);

node_function_t node_function(node_t* f);
int node_num_literal(node_t* f);
int node_num_cube(node_t* f);
// A new array of 2*nin counts: entry 2i the cubes with fanin i positive,
// entry 2i+1 those with it complemented; null for inputs and outputs.
int* node_literal_count(node_t* f);
// 1 when f covers every cube of g (over their common base).
int node_contains(node_t* f, node_t* g);
int node_equal(node_t* f, node_t* g);
// The same function with fanins matched by long name.
int node_equal_by_name(node_t* f, node_t* g);
// 1 when every fanin of g is a fanin of f.
int node_base_contain(node_t* f, node_t* g);
// Order of two node pointers (given by their addresses) by node id, for
// sorting arrays of nodes.
int node_compare_id(const void* pa, const void* pb);

// Changing a node in place.
void node_minimum_base(node_t* f);
void node_remove_dup_fanin(node_t* f);
void node_scc(node_t* f);
void node_d1merge(node_t* f);
// Fills the cached off-set R.
void node_complement(node_t* f);
// f takes over g's fanins and cover; g is released.
void node_replace(node_t* f, node_t* g);
// f takes over the fanin array and the cover given.
void node_replace_internal(node_t* f, node_t** fanin, int nin, set_family_t* F);

// The common fanin list of f and g (sorted by id; new array) and both covers
// re-expressed over it (new covers); the by-name form matches fanins by long
// name (sorted by name).
void make_common_base(node_t* f, node_t* g, node_t*** fanin, int* nin, set_family_t** Ff,
                      set_family_t** Fg);
void make_common_base_by_name(node_t* f, node_t* g, node_t*** fanin, int* nin, set_family_t** Ff,
                              set_family_t** Fg);
// f's cover re-expressed over a fanin list (new cover); fanins of f missing
// from the list lose their literals, repeated fanins of f are merged.
set_family_t* node_sf_adjust(node_t* f, node_t** fanin, int nin);
set_family_t* node_sf_adjust_by_name(node_t* f, node_t** fanin, int nin);

// Cube order for printing (qsort over set pointers): fanin by fanin, cubes
// with the positive literal first, then with the complemented one, then
// without the fanin.
int fancy_lex_order(const void* pa, const void* pb);

/* ------------------------------------------------------------------------ */
/* Node algebra                                                              */
/* ------------------------------------------------------------------------ */

// How a fanin stands in a node's cubes.
enum input_phase_t {
    PHASE_POS_UNATE = 0, // only as a positive literal
    PHASE_NEG_UNATE = 1, // only complemented
    PHASE_BINATE = 2,    // both
    PHASE_NONE = 3,      // not a fanin, or in no cube
};

// The algebraic quotient f / g as a new node; when r is given, *r receives
// the new remainder node, so that f = quotient g + remainder.
node_t* node_div(node_t* f, node_t* g, node_t** r);
// Substitutes the function of fanin g into f, so that f no longer reads g;
// 1 when done, 0 for inputs and outputs and when g is no fanin of f.
int node_collapse(node_t* f, node_t* g);
// Re-expresses f with g (and, when asked, its complement) as a new fanin,
// by division; 1 when f changed.
int node_substitute(node_t* f, node_t* g, int use_complement);
// The cofactor of f by the single cube that node c computes, as a new node.
node_t* node_cofactor(node_t* f, node_t* c);
// f's cubes split by fanin g into three new nodes: those with g positive and
// those with g complemented (g's variable freed), and those without g.
void node_algebraic_cofactor(node_t* f, node_t* g, node_t** pos, node_t** neg, node_t** rest);
// How `fanin` stands in f's cubes; PHASE_NONE when it is no fanin of f.
input_phase_t node_input_phase(node_t* f, node_t* fanin);
// Complements f in place and adjusts its fanouts (an inverter in front of
// the primary outputs it drives), so the network computes what it did; 1
// when done, 0 for primary inputs and outputs.
int node_invert(node_t* f);

/* ------------------------------------------------------------------------ */
/* Node minimisation                                                         */
/* ------------------------------------------------------------------------ */

// The minimiser node_simplify hands a cover to.
constexpr int SIM_SCC = 0;        // single-cube containment only
constexpr int SIM_SIMPCOMP = 1;   // the fast heuristic simplify
constexpr int SIM_ESPRESSO = 2;   // espresso with an off-set
constexpr int SIM_EXACT = 3;      // exact, by cubes
constexpr int SIM_EXACT_LITS = 4; // exact, by literals
constexpr int SIM_DCSIMP = 5;     // don't-care cube simplification
constexpr int SIM_NOCOMP = 6;     // minimisation without complement
constexpr int SIM_SNOCOMP = 7;    // one pass without complement

// A minimised copy of f (no network, unassigned, no names), against the
// don't cares computed by node dc when dc is given.
node_t* node_simplify(node_t* f, node_t* dc, int method);
// Replaces f's function by the minimised one when that has fewer literals;
// 1 when f was replaced.
int node_simplify_replace(node_t* f, node_t* dc, int method);

/* ------------------------------------------------------------------------ */
/* Printing, checking and the node index                                     */
/* ------------------------------------------------------------------------ */

// "     name = expression\n": the function as a sum of products in print
// order (fanins by name, cubes by fancy_lex_order), literals shown by their
// display names with "'" when complemented, constants as "-0-" and "-1-". A
// primary output shows the input that drives it; primary inputs, and outputs
// driven by anything else, print nothing. The negative form shows the
// complement of the complement, "(" ... ")'" (constants, buffers and
// inverters directly); the rhs form the expression alone.
void node_print(FILE* stream, node_t* node);
void node_print_negative(FILE* stream, node_t* node);
void node_print_rhs(FILE* stream, node_t* node);

// 1 when an internal node's cover (and cached off-set) is consistent; 0 with
// a message in the error buffer. Other nodes pass.
int node_check(node_t* node);

// Nodes numbered densely from 0 in order of first insertion.
struct nodeindex_t {
    st_table_t* table; // node -> its number
    array_t* nodes;    // number -> node
};

nodeindex_t* nodeindex_alloc();
void nodeindex_free(nodeindex_t* index);
// The node's number, the next free one on its first insertion.
int nodeindex_insert(nodeindex_t* index, node_t* node);
// The node's number, or -1.
int nodeindex_indexof(nodeindex_t* index, node_t* node);
// The node of a number; a number outside the index is the array's fatal stop.
node_t* nodeindex_nodeof(nodeindex_t* index, int i);
