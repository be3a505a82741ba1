// Public interface of the doubly linked list package: lists of one-word data
// items, stable item handles and cursors that sit between two items.
#pragma once

// One data word of a list item.
typedef void* lsGeneric;
// Status code of the list operations (see the LS_ codes below).
typedef int lsStatus;

struct lsList_t;

// One item of a list; stays valid as a handle until the item is removed.
struct lsHandle_t {
    lsList_t* list;   // owning list
    lsHandle_t* prev; // previous item, null for the first
    lsHandle_t* next; // next item, null for the last
    lsGeneric data;
};

struct lsList_t {
    lsHandle_t* first; // null when empty
    lsHandle_t* last;  // null when empty
    int length;
};

// A cursor between two items of a list.
struct lsGen_t {
    lsList_t* list;
    lsHandle_t* before; // item just before the cursor, null at the beginning
    lsHandle_t* after;  // item just after the cursor, null at the end
};

// Status codes.
enum {
    LS_OK = 0,        // done
    LS_NOMORE = -1,   // no item there
    LS_BADPARAM = -2, // a callback returned a code it may not return
    LS_BADSTATE = -3, // no item on the required side of a cursor
};

// Answers of the callbacks of lsForeach and lsBackeach.
enum {
    LS_STOP = 3,   // stop the walk
    LS_DELETE = 4, // remove the current item and go on
};

// Positions of a cursor made by lsGenHandle (bit flags).
enum {
    LS_BEFORE = 1, // just before the item
    LS_AFTER = 2,  // just after the item
};

typedef void (*lsFreeFn)(lsGeneric data);
typedef lsGeneric (*lsCopyFn)(lsGeneric data);
typedef int (*lsCompareFn)(lsGeneric a, lsGeneric b);
typedef int (*lsWalkFn)(lsGeneric data, lsGeneric arg);

/* Lists. Out-pointers for data must be valid (they are written with null when
   there is no item); out-pointers for handles may be null. */
lsList_t* lsCreate();
lsStatus lsDestroy(lsList_t* list, lsFreeFn free_data);
lsList_t* lsCopy(lsList_t* list, lsCopyFn copy_data);
lsStatus lsNewBegin(lsList_t* list, lsGeneric data, lsHandle_t** handle);
lsStatus lsNewEnd(lsList_t* list, lsGeneric data, lsHandle_t** handle);
lsStatus lsFirstItem(lsList_t* list, lsGeneric* data, lsHandle_t** handle);
lsStatus lsLastItem(lsList_t* list, lsGeneric* data, lsHandle_t** handle);
int lsLength(lsList_t* list);
lsStatus lsDelBegin(lsList_t* list, lsGeneric* data);
lsStatus lsDelEnd(lsList_t* list, lsGeneric* data);
lsStatus lsForeach(lsList_t* list, lsWalkFn callback, lsGeneric arg);
lsStatus lsBackeach(lsList_t* list, lsWalkFn callback, lsGeneric arg);
// Stable merge sort; every item record (and so every handle) is kept.
lsStatus lsSort(lsList_t* list, lsCompareFn compare);
// Removes every item equal to the nearest earlier kept item.
lsStatus lsUniq(lsList_t* list, lsCompareFn compare, lsFreeFn free_data);

/* Items. */
lsList_t* lsQueryHandle(lsHandle_t* handle);
lsGeneric lsFetchHandle(lsHandle_t* handle);
lsStatus lsRemoveItem(lsHandle_t* handle, lsGeneric* data);
// Item records a caller keeps in blocks of its own: lsAppendItem links one
// holding data at the end of the list, lsUnlinkItem unlinks one without
// releasing it (never use it on items the list allocated, which
// lsRemoveItem releases).
void lsAppendItem(lsList_t* list, lsHandle_t* handle, lsGeneric data);
void lsUnlinkItem(lsHandle_t* handle);

/* Cursors. */
lsGen_t* lsStart(lsList_t* list);
lsGen_t* lsEnd(lsList_t* list);
lsGen_t* lsGenHandle(lsHandle_t* handle, lsGeneric* data, int option);
lsStatus lsNext(lsGen_t* gen, lsGeneric* data, lsHandle_t** handle);
lsStatus lsPrev(lsGen_t* gen, lsGeneric* data, lsHandle_t** handle);
lsStatus lsInBefore(lsGen_t* gen, lsGeneric data, lsHandle_t** handle);
lsStatus lsInAfter(lsGen_t* gen, lsGeneric data, lsHandle_t** handle);
lsStatus lsDelBefore(lsGen_t* gen, lsGeneric* data);
lsStatus lsDelAfter(lsGen_t* gen, lsGeneric* data);
lsStatus lsFinish(lsGen_t* gen);
