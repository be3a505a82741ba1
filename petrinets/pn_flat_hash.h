// Open-addressing hash tables of plain keys (node addresses, pairs of them,
// file ids) kept in one array: no block per entry, so that tables of
// millions of entries stay compact and are walked with few cache misses.
// One key value, `Empty`, marks free slots and is never stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// A set of keys: `Hash` gives each key's hash, spread over the table by a
// multiplicative step; collisions are probed linearly.
template <class Key, class Hash, class Equal = std::equal_to<Key>> class FlatHashSet {
  public:
    // `empty` is the key value that marks a free slot.
    explicit FlatHashSet(Key empty) : empty_key(empty) {}

    // Room for `count` keys without growing.
    void reserve(std::size_t count) {
        if (count * 2 > slots.size())
            rehash(count * 2);
    }

    // Adds `key`; false when it was there already.
    bool insert(const Key& key) {
        if ((stored + 1) * 2 > slots.size())
            rehash((stored + 1) * 2);
        std::size_t slot = find_slot(key);
        if (!Equal()(slots[slot], empty_key))
            return false;
        slots[slot] = key;
        ++stored;
        return true;
    }

    bool contains(const Key& key) const { return lookup(key) != nullptr; }

    // The stored key equal to `key`, or null.
    const Key* lookup(const Key& key) const {
        if (slots.empty())
            return nullptr;
        const Key& found = slots[find_slot(key)];
        return Equal()(found, empty_key) ? nullptr : &found;
    }

    std::size_t size() const { return stored; }

  private:
    // The slot holding `key`, or the free slot where it would go.
    std::size_t find_slot(const Key& key) const {
        const std::size_t mask = slots.size() - 1;
        std::size_t slot = spread(Hash()(key)) & mask;
        while (!Equal()(slots[slot], empty_key) && !Equal()(slots[slot], key))
            slot = (slot + 1) & mask;
        return slot;
    }

    // Fibonacci hashing: the high bits of the hash times 2^64 / golden ratio.
    std::size_t spread(std::size_t hash) const {
        return static_cast<std::size_t>((std::uint64_t(hash) * 0x9E3779B97F4A7C15ull) >> shift);
    }

    // A table of at least `wanted` slots (a power of two), holding the keys.
    void rehash(std::size_t wanted) {
        std::size_t size = 8;
        unsigned bits = 3;
        while (size < wanted) {
            size *= 2;
            ++bits;
        }
        std::vector<Key> old(size, empty_key);
        old.swap(slots);
        shift = 64 - bits;
        for (const Key& key : old)
            if (!Equal()(key, empty_key))
                slots[find_slot(key)] = key;
    }

    Key empty_key;
    std::vector<Key> slots;
    std::size_t stored = 0;
    unsigned shift = 61;
};

// A map from keys to plain values on the same scheme; `Equal` must also
// hold for the empty key, which it is compared with.
template <class Key, class Value, class Hash, class Equal = std::equal_to<Key>> class FlatHashMap {
    struct KeyOfEntry {
        std::size_t operator()(const std::pair<Key, Value>& entry) const noexcept {
            return Hash()(entry.first);
        }
    };
    struct SameKey {
        bool operator()(const std::pair<Key, Value>& a, const std::pair<Key, Value>& b) const {
            return Equal()(a.first, b.first);
        }
    };

  public:
    // `empty` is a key value that is never stored.
    explicit FlatHashMap(Key empty) : entries(std::pair<Key, Value>(empty, Value())) {}

    // Adds key -> value; false (and nothing changed) when the key is there.
    bool insert(const Key& key, const Value& value) { return entries.insert({key, value}); }
    // The value of `key`, or null when it is absent.
    const Value* find(const Key& key) const {
        const std::pair<Key, Value>* entry = entries.lookup({key, Value()});
        return entry ? &entry->second : nullptr;
    }
    bool contains(const Key& key) const { return entries.contains({key, Value()}); }
    std::size_t size() const { return entries.size(); }
    void reserve(std::size_t count) { entries.reserve(count); }

  private:
    FlatHashSet<std::pair<Key, Value>, KeyOfEntry, SameKey> entries;
};
