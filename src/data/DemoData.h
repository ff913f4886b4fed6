#pragma once

class Database;
class QDate;

// Sample data of our own making for a demonstration file: materials in categories with
// units, balances and values, suppliers, employees, sectors, and a few receipts and
// withdrawals that agree with the balances. One transaction.
void Dados_Demo(Database& base, const QDate& hoje);
