/*
 * Wraps a store so that each commit also leaves an encoded copy of all entries with the page.
 * Single writes go through Commit and grouped ones through BeginGroup and EndGroup; both end in
 * the same order: Stamp inside the inner store's group, the group's end, then Mirror. The
 * constructor compares the two copies' generations through Reconcile and restores the page's copy
 * when it is ahead. When active_ is false, writes still reach the inner store but are neither
 * stamped nor mirrored.
 */
#include "platform/web/mirrored_preferences.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "engine/core/logger.h"

namespace platform {
namespace {

// "TTM1", the count of entries, then each entry: its type (0 int, 1 float, 2 string), its key and
// its value. Numbers are little-endian; a key or a string is its length (4 bytes) and its bytes.
constexpr char kMagic[4] = {'T', 'T', 'M', '1'};

// Lowest byte first: 258 in 4 bytes is written as 02 01 00 00.
void PutBits(std::string& out, uint64_t bits, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(char((bits >> (8 * i)) & 0xff));
}

void PutBytes(std::string& out, const std::string& bytes) {
    PutBits(out, bytes.size(), 4);
    out += bytes;
}

// Reads forward through the bytes and keeps at no greater than in.size(), so the subtraction in
// its bounds checks cannot wrap around.
struct Reader {
    const std::string& in;
    size_t at = 0;

    bool Bits(uint64_t& bits, int bytes) {
        if (in.size() - at < size_t(bytes))
            return false;
        bits = 0;
        for (int i = 0; i < bytes; ++i)
            bits |= uint64_t(uint8_t(in[at + size_t(i)])) << (8 * i);
        at += size_t(bytes);
        return true;
    }
    bool Bytes(std::string& bytes) {
        uint64_t size = 0;
        // The length is compared with what is left before anything is copied, so a false length
        // fails instead of reading past the end.
        if (!Bits(size, 4) || in.size() - at < size)
            return false;
        bytes.assign(in, at, size_t(size));
        at += size_t(size);
        return true;
    }
};

// Gives 0 when there is no generation entry of type int; such a copy never beats files at
// generation 0 or later.
int GenerationOf(const std::vector<Preferences::Entry>& entries) {
    for (const Preferences::Entry& e : entries) {
        if (e.key == MirroredPreferences::kGenerationKey && e.type == Preferences::Type::Int)
            return int(e.intValue);
    }
    return 0;
}

}  // namespace

// An empty store encodes to 8 bytes, the magic and a zero count. A negative int keeps its sign
// through the unsigned cast: -1 becomes eight ff bytes and is cast back in Decode.
std::string MirroredPreferences::Encode(const std::vector<Entry>& entries) {
    std::string out(kMagic, sizeof kMagic);
    PutBits(out, entries.size(), 4);
    for (const Entry& e : entries) {
        out.push_back(char(e.type));
        PutBytes(out, e.key);
        switch (e.type) {
            case Type::Int:
                PutBits(out, uint64_t(e.intValue), 8);
                break;
            case Type::Float: {
                uint64_t bits = 0;
                std::memcpy(&bits, &e.floatValue, sizeof bits);
                PutBits(out, bits, 8);
                break;
            }
            case Type::String:
                PutBytes(out, e.stringValue);
                break;
        }
    }
    return out;
}

// On false, entries may hold those read before the failure, so callers must not use them.
bool MirroredPreferences::Decode(const std::string& bytes, std::vector<Entry>& entries) {
    entries.clear();
    if (bytes.size() < sizeof kMagic || bytes.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0)
        return false;
    Reader in{bytes, sizeof kMagic};
    uint64_t count = 0;
    if (!in.Bits(count, 4))
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        Entry e;
        uint64_t type = 0, value = 0;
        // The type is checked against the last known one before it is cast to the enum.
        if (!in.Bits(type, 1) || type > uint64_t(Type::String) || !in.Bytes(e.key))
            return false;
        e.type = Type(type);
        if (e.type == Type::String) {
            if (!in.Bytes(e.stringValue))
                return false;
        } else {
            if (!in.Bits(value, 8))
                return false;
            if (e.type == Type::Int)
                e.intValue = (long long)(value);
            else
                std::memcpy(&e.floatValue, &value, sizeof value);
        }
        entries.push_back(std::move(e));
    }
    // Bytes left over after the counted entries also make the copy invalid.
    return in.at == bytes.size();
}

MirroredPreferences::MirroredPreferences(Preferences& inner, Browser& browser)
    : inner_(inner), browser_(browser) {
    const StoreStart start = inner_.Status().start;
    active_ = start == StoreStart::Opened || start == StoreStart::SetAside;
    generation_ = inner_.GetInt(kGenerationKey);
    if (active_)
        Reconcile();
}

// With files at generation 7 and a mirror at 9, the store takes the mirror's entries and the next
// commit is 10. An equal or older mirror changes nothing.
void MirroredPreferences::Reconcile() {
    const std::string bytes = browser_.ReadMirror();
    if (bytes.empty())
        return;
    std::vector<Entry> entries;
    if (!Decode(bytes, entries)) {
        engine::Logger::Warning("the page's copy of the store cannot be read; it is dropped and ",
                                "the store's files are used");
        browser_.DropMirror();
        return;
    }
    const int mirrored = GenerationOf(entries);
    // The files are as new or newer (the page could not keep its copy of later commits).
    if (mirrored <= generation_)
        return;
    {
        WriteGroup group(inner_);
        // Keys deleted since the files were written are missing from the mirror, so they must not
        // survive here. The writes go straight to inner_, past Commit, so restoring raises no
        // generation; the mirror's own number comes in with its entries.
        inner_.RemoveAll();
        for (const Entry& e : entries) {
            switch (e.type) {
                case Type::Int:
                    inner_.SetInt(e.key, int(e.intValue));
                    break;
                case Type::Float:
                    inner_.SetFloat(e.key, float(e.floatValue));
                    break;
                case Type::String:
                    inner_.SetString(e.key, e.stringValue);
                    break;
            }
        }
    }
    engine::Logger::Debug("the store's files were at generation ", generation_,
                          ", its copy on the page at ", mirrored, ": the copy is written back");
    generation_ = mirrored;
    restored_ = true;
}

void MirroredPreferences::Stamp() {
    if (!active_)
        return;
    // Stays at INT_MAX, since going past it would overflow a signed int.
    if (generation_ < INT_MAX)
        generation_++;
    inner_.SetInt(kGenerationKey, generation_);
}

// Runs after the inner group has ended. A copy of exactly kMirrorLimit, 1048576 bytes, is still
// offered to the page; one byte more is not.
void MirroredPreferences::Mirror() {
    if (!active_)
        return;
    const std::string bytes = Encode(inner_.AllEntries());
    const char* why = nullptr;
    if (bytes.size() > kMirrorLimit)
        why = "it is larger than the bound";
    else if (!browser_.KeepMirror(bytes))
        why = "the page cannot keep it";
    if (!why) {
        warned_ = false;
        return;
    }
    // An older copy never wins over newer files, but it takes the page's room for nothing.
    browser_.DropMirror();
    if (!warned_) {
        engine::Logger::Warning("the page keeps no copy of the store (", bytes.size(),
                                " bytes): ", why, "; a reload right after a write may lose it");
        warned_ = true;
    }
}

// Outside a group, the write and its generation share one inner group, so they are committed
// together. Inside a group it only writes; the outermost EndGroup stamps and mirrors once for all.
template <typename Write>
void MirroredPreferences::Commit(Write write) {
    if (groupDepth_ > 0) {
        write();
        return;
    }
    inner_.BeginGroup();
    write();
    Stamp();
    inner_.EndGroup();
    Mirror();
}

void MirroredPreferences::SetInt(std::string_view key, int value) {
    Commit([&] { inner_.SetInt(key, value); });
}

void MirroredPreferences::SetFloat(std::string_view key, float value) {
    Commit([&] { inner_.SetFloat(key, value); });
}

void MirroredPreferences::SetString(std::string_view key, std::string_view value) {
    Commit([&] { inner_.SetString(key, value); });
}

// This removes the generation key too, but Stamp writes it back from generation_, so the numbering
// goes on instead of starting over.
void MirroredPreferences::RemoveAll() {
    Commit([&] { inner_.RemoveAll(); });
}

void MirroredPreferences::BeginGroup() {
    groupDepth_++;
    inner_.BeginGroup();
}

void MirroredPreferences::EndGroup() {
    if (groupDepth_ == 0) {
        // An end without a beginning is the inner store's to judge; it commits nothing here.
        inner_.EndGroup();
        return;
    }
    // Ending a nested group, depth 2 to 1, neither stamps nor mirrors.
    if (--groupDepth_ == 0) {
        // The stamp must come while the inner group is still open to belong to the same commit.
        Stamp();
        inner_.EndGroup();
        Mirror();
        return;
    }
    inner_.EndGroup();
}

}  // namespace platform
