#include "common/stats/number_sum.h"

#include "common/text/number_text.h"

double addAsNumberTexts(double sum, double value)
{
    return numberFromText(textFromNumber(sum + value));
}
