// Placeholder until resolution lands: refuses every load so nothing half-built escapes.
#include "sim/content/resolve.hpp"

namespace vardeck::content {

Result<Content, ContentError> resolve(const MergedTables&, std::vector<PackInfo>) {
  return err(ContentError{ContentError::Invalid{"content resolution is not available"}});
}

std::uint64_t fingerprint(const Content&) { return 0; }

}  // namespace vardeck::content
