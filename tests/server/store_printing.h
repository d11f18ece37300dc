/*
 * Gives GoogleTest the text for an Entry, a Row or a Ticket: it finds these PrintTo overloads by
 * argument-dependent lookup, so they have to stay in namespace server, and a Row prints its rank
 * before its Entry.
 */
#pragma once

#include <ostream>

#include "server/store.h"

// Store values as a failed expectation shows them.
namespace server {

inline void PrintTo(const Entry& e, std::ostream* out) {
    *out << "{" << e.player << " \"" << e.name << "\" " << e.score << " at " << e.at << "}";
}

inline void PrintTo(const Row& row, std::ostream* out) {
    *out << "#" << row.rank << " ";
    PrintTo(row.entry, out);
}

inline void PrintTo(const Ticket& t, std::ostream* out) {
    *out << "{" << t.id << " of " << t.player << " " << t.kind << " " << t.board << " created "
         << t.created << " expires " << t.expires << " finished " << t.finished << "}";
}

}  // namespace server
