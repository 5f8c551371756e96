#include "run.h"

int main(int argc, char* argv[])
{
    return zrfilterconf::run(argc, argv);
}
