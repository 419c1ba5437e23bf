// The property-list nesting check, held to its promise: whatever it lets through at a depth bound, the
// plist library reads into a tree no deeper than that bound. A check that is larger at a smaller bound
// than at a larger one is also a fault.

#include "FuzzSupport.h"

#include "platform/core/PropertyListNesting.h"

#include <plist/plist.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int kBound = 6;

// The depth of a tree, walked without recursion (the root is level 1); gives up past `limit` nodes.
int treeDepth(plist_t root, int limit)
{
    int deepest = 0;
    int visited = 0;
    std::vector<std::pair<plist_t, int>> pending{{root, 1}};
    while (!pending.empty() && ++visited <= limit) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        const plist_type type = plist_get_node_type(node);
        if (type != PLIST_ARRAY && type != PLIST_DICT)
            continue;
        deepest = std::max(deepest, depth);
        if (type == PLIST_ARRAY) {
            const uint32_t count = plist_array_get_size(node);
            for (uint32_t i = 0; i < count; ++i)
                pending.emplace_back(plist_array_get_item(node, i), depth + 1);
        } else {
            plist_dict_iter iter = nullptr;
            plist_dict_new_iter(node, &iter);
            for (;;) {
                // Values only: reading a key is the reader's business (the settings harness does it).
                plist_t value = nullptr;
                plist_dict_next_item(node, iter, nullptr, &value);
                if (!value)
                    break;
                pending.emplace_back(value, depth + 1);
            }
            std::free(iter);
        }
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const bool within = PropertyListNesting::isWithin(bytes, kBound);
    if (within && !PropertyListNesting::isWithin(bytes, kBound + 1))
        FuzzSupport::fail("the check passes at a smaller bound and refuses at a larger one");
    if (!within || bytes.isEmpty())
        return 0;
    plist_t root = nullptr;
    plist_from_memory(bytes.constData(), uint32_t(bytes.size()), &root);
    if (!root)
        return 0;
    const int depth = treeDepth(root, 1000000);
    plist_free(root);
    if (depth > kBound)
        FuzzSupport::fail("the nesting check let through a property list deeper than its bound");
    return 0;
}
