// Airline and model code pools: chunked text storage that never moves, a hash map under a
// reader-writer lock for text -> id, and lock-free id -> text.
#include "aircraftdata/code_pools.h"

#include "foundation/log.h"

#include <fmt/format.h>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t chunkSize = 256;
constexpr std::size_t chunkCount = codePoolLimit / chunkSize;

struct CodePool {
    explicit CodePool(const char* poolName) : name(poolName) { clear(); }

    const char* name;
    // Chunks are allocated before the count that makes their texts visible is published, and
    // a stored text is never written again, so id -> text needs no lock.
    std::array<std::unique_ptr<std::array<std::string, chunkSize>>, chunkCount> chunks;
    std::atomic<std::uint32_t> count{0};

    mutable std::shared_mutex mutex;
    std::unordered_map<std::string_view, std::uint16_t> ids;  // keys view the stored texts
    bool fixesActive = false;
    ModelFixes fixes;
    bool refusalLogged = false;

    void clear() {
        std::unique_lock lock(mutex);
        for (auto& chunk : chunks) chunk.reset();
        ids.clear();
        fixesActive = false;
        fixes.clear();
        refusalLogged = false;
        count.store(0, std::memory_order_release);
        appendLocked("");
    }

    std::uint16_t appendLocked(std::string_view text) {
        const std::uint32_t id = count.load(std::memory_order_relaxed);
        auto& chunk = chunks[id / chunkSize];
        if (!chunk) chunk = std::make_unique<std::array<std::string, chunkSize>>();
        std::string& stored = (*chunk)[id % chunkSize];
        stored.assign(text);
        const auto shortId = static_cast<std::uint16_t>(id);
        ids.emplace(std::string_view(stored), shortId);
        count.store(id + 1, std::memory_order_release);
        return shortId;
    }

    std::string_view text(std::uint16_t id) const {
        if (id >= count.load(std::memory_order_acquire)) return {};
        return (*chunks[id / chunkSize])[id % chunkSize];
    }

    // The id of the code or of its corrected form; nothing when neither is in the pool.
    std::optional<std::uint16_t> findLocked(std::string_view code, bool applyFixes) const {
        if (auto found = ids.find(code); found != ids.end()) return found->second;
        if (applyFixes && fixesActive) {
            if (auto fix = fixes.find(code); fix != fixes.end()) {
                if (auto corrected = ids.find(std::string_view(fix->second)); corrected != ids.end())
                    return corrected->second;
            }
        }
        return std::nullopt;
    }

    // The id of a code not found; a refusal to be logged (once) goes to refusal.
    std::uint16_t appendOrRefuseLocked(std::string_view code, std::optional<std::string>& refusal) {
        if (count.load(std::memory_order_relaxed) < codePoolLimit) return appendLocked(code);
        // Codes come from every traffic line; wrapping the 16-bit id would let different
        // codes share one, so new codes are refused instead.
        if (!refusalLogged) {
            refusalLogged = true;
            refusal = fmt::format("{} code pool is full ({} codes): '{}' and every further new code get the empty code",
                                  name, codePoolLimit, code);
        }
        return 0;
    }

    std::uint16_t intern(std::string_view code, bool applyFixes) {
        {
            std::shared_lock lock(mutex);
            if (auto id = findLocked(code, applyFixes)) return *id;
        }
        std::optional<std::string> refusal;
        std::uint16_t id = 0;
        {
            std::unique_lock lock(mutex);
            const auto found = findLocked(code, applyFixes);
            id = found ? *found : appendOrRefuseLocked(code, refusal);
        }
        if (refusal) gf_logError(*refusal);
        return id;
    }

    std::vector<std::uint16_t> internAll(std::span<const std::string_view> codes, bool applyFixes) {
        std::vector<std::uint16_t> result;
        result.reserve(codes.size());
        std::optional<std::string> refusal;
        {
            std::unique_lock lock(mutex);
            ids.reserve(ids.size() + codes.size());
            for (const std::string_view code : codes) {
                const auto found = findLocked(code, applyFixes);
                result.push_back(found ? *found : appendOrRefuseLocked(code, refusal));
            }
        }
        if (refusal) gf_logError(*refusal);
        return result;
    }
};

// Airline and operator codes, and the combined airline+operator keys of the livery index.
using AirlineCodePool = CodePool;
// ICAO model codes; the only pool that applies the fixes.
using ModelCodePool = CodePool;

AirlineCodePool& lf_airlinePool() {
    static AirlineCodePool pool("airline");
    return pool;
}

ModelCodePool& lf_modelPool() {
    static ModelCodePool pool("model");
    return pool;
}

}  // namespace

std::uint16_t gf_internAirline(std::string_view code) { return lf_airlinePool().intern(code, false); }

std::uint16_t gf_internModel(std::string_view code) { return lf_modelPool().intern(code, true); }

std::vector<std::uint16_t> gf_internAirlines(std::span<const std::string_view> codes) {
    return lf_airlinePool().internAll(codes, false);
}

std::vector<std::uint16_t> gf_internModels(std::span<const std::string_view> codes) {
    return lf_modelPool().internAll(codes, true);
}

std::string_view gf_airlineCode(std::uint16_t id) { return lf_airlinePool().text(id); }

std::string_view gf_modelCode(std::uint16_t id) { return lf_modelPool().text(id); }

std::size_t gf_airlineCount() { return lf_airlinePool().count.load(std::memory_order_acquire); }

std::size_t gf_modelCount() { return lf_modelPool().count.load(std::memory_order_acquire); }

void gf_enableModelFixes() {
    ModelCodePool& pool = lf_modelPool();
    std::unique_lock lock(pool.mutex);
    pool.fixesActive = true;
}

void gf_setModelFixes(ModelFixes fixes) {
    ModelCodePool& pool = lf_modelPool();
    std::unique_lock lock(pool.mutex);
    pool.fixes = std::move(fixes);
}

void gf_resetCodePools() {
    lf_airlinePool().clear();
    lf_modelPool().clear();
}
