# Independent values for Firth's penalized logistic regression of pairs of a
# PLINK fileset: the model class ~ g1 + g2 + g1:g2 and the model without the
# product term, per sample on the samples called at both loci, fitted by
# brglm2::brglmFit with type = "AS_mean" (for the logistic link, Firth's
# penalty), to a tight tolerance. The penalized log-likelihood of each fit,
# l(b) + 1/2 log det(X'WX), is computed here from its coefficients, and the
# penalized-likelihood ratio test from the two. Prints one C++ table row per
# pair.
#   Rscript tests/stats/firth_reference.R tests/data/fixtures/ge03d2/cut rs9350372:rs8859182 ...
suppressMessages(library(brglm2))

args <- commandArgs(trailingOnly = TRUE)
prefix <- args[1]
bim <- read.table(paste0(prefix, ".bim"), stringsAsFactors = FALSE)
fam <- read.table(paste0(prefix, ".fam"), stringsAsFactors = FALSE)
n <- nrow(fam)
m <- nrow(bim)
bytes_per_snp <- (n + 3) %/% 4
raw <- readBin(paste0(prefix, ".bed"), "raw", n = 3 + m * bytes_per_snp)[-(1:3)]
# .bed: 00 = two copies of A1, 01 missing, 10 het, 11 no A1; code = copies of A1, NA missing
genotypes <- function(snp) {
  block <- as.integer(raw[(snp - 1) * bytes_per_snp + seq_len(bytes_per_snp)])
  two_bits <- as.vector(rbind(block %% 4, (block %/% 4) %% 4, (block %/% 16) %% 4, block %/% 64))[1:n]
  c(2, NA, 1, 0)[two_bits + 1]
}
y <- fam[[6]] - 1

penalized_log_likelihood <- function(X, y, b) {
  p <- as.vector(plogis(X %*% b))
  info <- t(X) %*% (X * (p * (1 - p)))
  sum(dbinom(y, 1, p, log = TRUE)) + 0.5 * as.numeric(determinant(info, logarithm = TRUE)$modulus)
}

# Full steps of its quasi-Fisher scoring can swing about the maximum for
# ever (a pair whose cells are nearly as many as the coefficients): half
# steps reach it.
control <- brglmControl(epsilon = 1e-13, maxit = 5000, slowit = 0.5, type = "AS_mean")
for (pair in args[-1]) {
  names <- strsplit(pair, ":")[[1]]
  g1 <- genotypes(match(names[1], bim[[2]]))
  g2 <- genotypes(match(names[2], bim[[2]]))
  both <- !is.na(g1) & !is.na(g2)
  X <- cbind(1, g1[both], g2[both], g1[both] * g2[both])
  yy <- y[both]
  full <- brglmFit(X, yy, start = rep(0, 4), family = binomial(), control = control)
  reduced <- brglmFit(X[, 1:3], yy, start = rep(0, 3), family = binomial(), control = control)
  stopifnot(full$converged, reduced$converged)
  se <- sqrt(diag(solve(t(X) %*% (X * (full$fitted.values * (1 - full$fitted.values))))))
  pl_full <- penalized_log_likelihood(X, yy, full$coefficients)
  pl_reduced <- penalized_log_likelihood(X[, 1:3], yy, reduced$coefficients)
  statistic <- max(2 * (pl_full - pl_reduced), 0)
  cat(sprintf('    {"%s", "%s", %d, {%s}, {%s}, %.17g, %.17g, %.17g, %.17g},\n', names[1], names[2], sum(both),
              paste(sprintf("%.17g", full$coefficients), collapse = ", "),
              paste(sprintf("%.17g", se), collapse = ", "), pl_full, pl_reduced, statistic,
              pchisq(statistic, 1, lower.tail = FALSE)))
}
