#include "FillerSource.h"

#include <cstdlib>

namespace vtl {

CLibraryFillerSource::CLibraryFillerSource(unsigned seed)
{
    std::srand(seed);
}

unsigned CLibraryFillerSource::draw()
{
    return static_cast<unsigned>(std::rand());
}

} // namespace vtl
