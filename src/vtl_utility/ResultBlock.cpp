#include "ResultBlock.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace vtl {

namespace {

// Blocks are never released. Keeping their addresses leaves them reachable for the life of the
// process, as they are meant to be, so that leak checkers in the callers' test runs stay quiet.
// The list itself is never destroyed, so the blocks stay reachable through the end of the process.
std::mutex blocksLock;
std::vector<char *> *const keptBlocks = new std::vector<char *>;

} // namespace

char *newResultBlock()
{
    char *block = static_cast<char *>(std::calloc(kResultBlockSize, 1));
    if (!block)
        return nullptr;
    try {
        const std::lock_guard lock(blocksLock);
        keptBlocks->push_back(block);
    } catch (const std::bad_alloc &) {
        // Not kept on the list: the block is still valid and still never released.
    }
    return block;
}

} // namespace vtl
