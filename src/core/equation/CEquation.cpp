#include "core/equation/CEquation.h"

#include "core/equation/EquationSyntax.h"

bool CEquation::isComment() const { return resultType == EquationSyntax::TypeComment; }

void CEquation::clearExpression()
{
    operandValue.fill(0);
    operandKind.fill(0);
    operatorWord.fill(0);
}
