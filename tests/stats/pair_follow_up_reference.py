#!/usr/bin/python3
# Independent values for the per-pair facts of a PLINK fileset: minor-allele
# frequencies, single-locus 2-df chi-square p-values (scipy), and the
# likelihood-ratio test of the product term of the logistic model
# (statsmodels GLM, per sample), with separation found by a linear program
# (scipy linprog) and singular designs by the matrix rank (numpy). The tests
# are on the samples called at both loci; the verdict of the scan's model is
# on the samples and with the coding of each treatment of missing calls.
# Prints one C++ table row per pair and treatment of missing calls.
#   /usr/bin/python3 pair_follow_up_reference.py tests/data/fixtures/ge03d2/cut
# With pairs after the fileset (A:B ...), prints instead the product term's
# coefficient and standard error of the full model of each pair on the
# samples called at both loci.
import sys
import numpy as np
import scipy.stats as st
from scipy.optimize import linprog
import statsmodels.api as sm

def read_bed(prefix):
    bim = [l.split() for l in open(prefix + ".bim")]
    fam = [l.split() for l in open(prefix + ".fam")]
    n, m = len(fam), len(bim)
    raw = np.fromfile(prefix + ".bed", dtype=np.uint8)[3:].reshape(m, (n + 3) // 4)
    g = np.zeros((m, raw.shape[1] * 4), dtype=np.int64)
    for k in range(4):
        g[:, k::4] = (raw >> (2 * k)) & 3
    g = g[:, :n]
    # .bed: 00 = two copies of A1, 01 missing, 10 het, 11 no A1; code = copies of A1, 3 = missing
    code = np.select([g == 0, g == 1, g == 2, g == 3], [2, 3, 1, 0])
    y = np.array([int(f[5]) - 1 for f in fam])
    return code.T, y, [b[1] for b in bim], [(f[0], f[1]) for f in fam]

def maf(g):
    c = g[g != 3]
    if len(c) == 0:
        return float("nan")
    f = c.sum() / (2 * len(c))
    return min(f, 1 - f)

def single_locus_p(g, y, keep):
    table = np.array([[np.sum((g[keep] == c) & (y[keep] == k)) for k in (0, 1)] for c in (0, 1, 2)])
    table = table[table.sum(1) > 0][:, table.sum(0) > 0]
    if table.shape[0] < 2 or table.shape[1] < 2:
        return 1.0
    stat = st.chi2_contingency(table, correction=False)[0]
    return st.chi2.sf(stat, 2)

def separated(X, y):
    # A nonzero d with (2y - 1) x.d >= 0 for every sample: maximise the sum of
    # those products, each bounded by 1; a positive optimum is separation.
    s = (2 * y - 1)[:, None] * X
    res = linprog(-s.sum(0), A_ub=np.vstack([-s, s]), b_ub=np.concatenate([np.zeros(len(y)), np.ones(len(y))]),
                  bounds=[(None, None)] * X.shape[1], method="highs")
    return res.status == 0 and -res.fun > 1e-7

def deviance(X, y):
    fit = sm.GLM(y, X, family=sm.families.Binomial()).fit(tol=1e-14, maxiter=200)
    return fit.deviance

def verdict(g1, g2, y):
    X = np.column_stack([np.ones(len(y)), g1, g2, g1 * g2]).astype(float)
    if len(y) == 0 or np.linalg.matrix_rank(X) < 4:
        return "singular"
    if separated(X, y):
        return "separation"
    return "defined"

def p_interaction(g1, g2, y):
    X = np.column_stack([np.ones(len(y)), g1, g2, g1 * g2]).astype(float)
    lr = deviance(X[:, :3], y) - deviance(X, y)
    return st.chi2.sf(max(lr, 0.0), 1)

def product_terms(G, y, names, pairs):
    for pair in pairs:
        a, b = pair.split(":")
        g1, g2 = G[:, names.index(a)], G[:, names.index(b)]
        both = (g1 != 3) & (g2 != 3)
        X = np.column_stack([np.ones(both.sum()), g1[both], g2[both], g1[both] * g2[both]]).astype(float)
        fit = sm.GLM(y[both], X, family=sm.families.Binomial()).fit(tol=1e-14, maxiter=200)
        print('    {"%s", "%s", %r, %r},' % (a, b, float(fit.params[3]), float(fit.bse[3])))

def main():
    G, y, names, _ = read_bed(sys.argv[1])
    if len(sys.argv) > 2:
        return product_terms(G, y, names, sys.argv[2:])
    m = G.shape[1]
    for i in range(m):
        for j in range(i + 1, m):
            g1, g2 = G[:, i], G[:, j]
            both = (g1 != 3) & (g2 != 3)
            called = verdict(g1[both], g2[both], y[both])
            pi = repr(float(p_interaction(g1[both], g2[both], y[both]))) if called == "defined" else "NAN"
            for mode in ("keep", "drop"):
                sel = np.ones(len(y), bool) if mode == "keep" else both
                print('    {"%s", "%s", AicMissing::%s, %d, %r, %r, %r, %r, %s, "%s", "%s"},' % (
                    names[i], names[j], mode, both.sum(), maf(g1), maf(g2), single_locus_p(g1, y, both),
                    single_locus_p(g2, y, both), pi, verdict(g1[sel], g2[sel], y[sel]), called))

if __name__ == "__main__":
    main()
