# Independent values for the adjusted follow-up fits of separated pairs:
# Firth's penalized logistic regression of class ~ 1 + covariates + g1 + g2
# + g1:g2, of the model without the product term and of the covariates
# alone, per sample on the samples called at both loci with every
# covariate (a covariate file in PLINK's --covar layout; a non-numeric
# column as indicators, the first level in sorted order the reference),
# fitted by brglm2::brglmFit with type = "AS_mean" (Firth's penalty for the
# logistic link) to a tight tolerance. The penalized log-likelihood of each
# fit, l(b) + 1/2 log det(X'WX), is computed here from its coefficients,
# and the penalized-likelihood ratio tests from them. Prints one C++ table
# row per pair: n, the product term's odds ratio, the standard error of its
# log, the 1-df and the 3-df tests.
#   Rscript tests/stats/adjusted_firth_reference.R tests/data/fixtures/ge03d2/cut \
#       tests/data/fixtures/ge03d2/cut.covar rs9350372:rs5727555 ...
suppressMessages(library(brglm2))

args <- commandArgs(trailingOnly = TRUE)
prefix <- args[1]
bim <- read.table(paste0(prefix, ".bim"), stringsAsFactors = FALSE)
fam <- read.table(paste0(prefix, ".fam"), stringsAsFactors = FALSE, colClasses = "character")
n <- nrow(fam)
m <- nrow(bim)
bytes_per_snp <- (n + 3) %/% 4
raw <- readBin(paste0(prefix, ".bed"), "raw", n = 3 + m * bytes_per_snp)[-(1:3)]
genotypes <- function(snp) {
  block <- as.integer(raw[(snp - 1) * bytes_per_snp + seq_len(bytes_per_snp)])
  two_bits <- as.vector(rbind(block %% 4, (block %/% 4) %% 4, (block %/% 16) %% 4, block %/% 64))[1:n]
  c(2, NA, 1, 0)[two_bits + 1]
}
y <- as.integer(fam[[6]]) - 1

covar <- read.table(args[2], header = TRUE, stringsAsFactors = FALSE, colClasses = "character",
                    na.strings = character(0))
row <- match(paste(fam[[1]], fam[[2]]), paste(covar$FID, covar$IID))
values <- covar[row, -(1:2), drop = FALSE]
complete <- !is.na(row) & apply(values, 1, function(v) all(!(v %in% c("NA", "-9"))))
design <- NULL
for (name in names(values)) {
  v <- values[[name]]
  given <- covar[[name]][!(covar[[name]] %in% c("NA", "-9"))]
  if (!anyNA(suppressWarnings(as.numeric(given)))) {
    design <- cbind(design, suppressWarnings(as.numeric(v)))
  } else {
    levels <- sort(unique(v[complete]), method = "radix")
    for (level in levels[-1]) design <- cbind(design, as.numeric(v == level))
  }
}
c <- ncol(design)
stopifnot(!anyNA(design[complete, ]))

penalized_log_likelihood <- function(X, y, b) {
  p <- as.vector(plogis(X %*% b))
  info <- t(X) %*% (X * (p * (1 - p)))
  sum(dbinom(y, 1, p, log = TRUE)) + 0.5 * as.numeric(determinant(info, logarithm = TRUE)$modulus)
}

control <- brglmControl(epsilon = 1e-13, maxit = 5000, slowit = 0.5, type = "AS_mean")
for (pair in args[-(1:2)]) {
  names <- strsplit(pair, ":")[[1]]
  g1 <- genotypes(match(names[1], bim[[2]]))
  g2 <- genotypes(match(names[2], bim[[2]]))
  keep <- complete & !is.na(g1) & !is.na(g2)
  X <- cbind(1, design[keep, , drop = FALSE], g1[keep], g2[keep], g1[keep] * g2[keep])
  yy <- y[keep]
  k <- ncol(X)
  fits <- lapply(c(k, k - 1, c + 1), function(columns)
    brglmFit(X[, 1:columns], yy, start = rep(0, columns), family = binomial(), control = control))
  stopifnot(all(sapply(fits, function(f) f$converged)))
  full <- fits[[1]]
  se <- sqrt(diag(solve(t(X) %*% (X * (full$fitted.values * (1 - full$fitted.values))))))
  pl <- mapply(function(f, columns) penalized_log_likelihood(X[, 1:columns], yy, f$coefficients), fits,
               c(k, k - 1, c + 1))
  interaction <- max(2 * (pl[1] - pl[2]), 0)
  joint <- max(2 * (pl[1] - pl[3]), 0)
  cat(sprintf('    {"%s", "%s", %d, %.17g, %.17g, %.17g, %.17g, "firth"},\n', names[1], names[2], sum(keep),
              exp(full$coefficients[k]), se[k], pchisq(interaction, 1, lower.tail = FALSE),
              pchisq(joint, 3, lower.tail = FALSE)))
}
