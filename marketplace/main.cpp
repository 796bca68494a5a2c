#include "marketplace/marketplacestartup.h"

int main(int argc, char **argv)
{
    return runMarketplace(argc, argv);
}
