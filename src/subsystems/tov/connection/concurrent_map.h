// A sharded concurrent hash map: one reader/writer lock per shard, held for a single
// operation only (never across a suspension). Keys are hashed with a per-process
// random key, so ids chosen from outside cannot steer the shard layout.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantrel::tov {

inline std::uint64_t process_hash_key() {
    static const std::uint64_t key = [] {
        std::random_device rd;
        return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
    }();
    return key;
}

template <class K, class V, class Hash = std::hash<K>>
class ConcurrentMap {
public:
    static constexpr std::size_t kShards = 16;

    // Stores the value; returns the one it replaced, which the caller drops.
    std::optional<V> insert(K key, V value) {
        auto& s = shard(key);
        std::optional<V> old;
        {
            std::unique_lock lock(s.mutex);
            auto [it, inserted] = s.map.try_emplace(std::move(key), std::move(value));
            if (!inserted) {
                old.emplace(std::move(it->second));
                it->second = std::move(value);
            }
        }
        return old;
    }

    std::optional<V> remove(const K& key) {
        auto& s = shard(key);
        std::unique_lock lock(s.mutex);
        auto it = s.map.find(key);
        if (it == s.map.end()) return std::nullopt;
        std::optional<V> out(std::move(it->second));
        s.map.erase(it);
        return out;
    }

    // Runs f(const V&) under the shard's read lock; false when the key is absent.
    template <class F>
    bool with(const K& key, F&& f) const {
        auto& s = shard(key);
        std::shared_lock lock(s.mutex);
        auto it = s.map.find(key);
        if (it == s.map.end()) return false;
        std::invoke(std::forward<F>(f), it->second);
        return true;
    }

    // A copy of the value, taken under the shard's read lock.
    std::optional<V> get(const K& key) const {
        std::optional<V> out;
        with(key, [&](const V& v) { out.emplace(v); });
        return out;
    }

    bool contains(const K& key) const {
        return with(key, [](const V&) {});
    }

    // Sum of the shards' counts, each read-locked in turn.
    std::size_t size() const {
        std::size_t n = 0;
        for (auto& s : shards_) {
            std::shared_lock lock(s.mutex);
            n += s.map.size();
        }
        return n;
    }

    // The keys, collected shard by shard.
    std::vector<K> keys() const {
        std::vector<K> out;
        for (auto& s : shards_) {
            std::shared_lock lock(s.mutex);
            for (auto& [k, v] : s.map) out.push_back(k);
        }
        return out;
    }

    // Empties the map shard by shard; the values are destroyed after each lock is released.
    void clear() {
        for (auto& s : shards_) {
            std::unordered_map<K, V, KeyedHash> taken;
            {
                std::unique_lock lock(s.mutex);
                taken.swap(s.map);
            }
        }
    }

private:
    struct KeyedHash {
        std::size_t operator()(const K& key) const {
            std::uint64_t h = static_cast<std::uint64_t>(Hash{}(key)) ^ process_hash_key();
            h ^= h >> 33;
            h *= 0xff51afd7ed558ccdULL;
            h ^= h >> 33;
            return static_cast<std::size_t>(h);
        }
    };
    struct Shard {
        mutable std::shared_mutex mutex;
        std::unordered_map<K, V, KeyedHash> map;
    };

    Shard& shard(const K& key) const { return shards_[KeyedHash{}(key) % kShards]; }

    mutable std::array<Shard, kShards> shards_;
};

}  // namespace vantrel::tov
