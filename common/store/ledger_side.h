#pragma once

// Every ledger feature exists twice: for suppliers and purchases, and for customers and sales.
enum class LedgerSide {
    Purchase, // suppliers, 进货目录, 进货详细
    Sales,    // customers, 销售目录, 销售详细
};
