#pragma once

#include <filesystem>

namespace volix {

// Settles the journals a killed program left beside the databases of `dir`: a database whose
// journal is hot is opened, which rolls the cut-off transaction back and removes the journal; a
// journal without its database is removed. A journal whose transaction a live program still
// holds is left alone. Returns how many journals were settled.
int SettleLeftJournals(const std::filesystem::path& dir);

}  // namespace volix
