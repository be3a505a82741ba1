// Rebalancing of an AVL tree along a recorded search path by single and
// double rotations.
#include "avl/avl_internal.h"

namespace avl_internal {

namespace {

void update_height(avl_node_t* node) {
    int left = height_of(node->left), right = height_of(node->right);
    node->height = (left > right ? left : right) + 1;
}

// Left side too high at *link.
void rotate_from_left(avl_node_t** link) {
    avl_node_t* x = *link;
    avl_node_t* l = x->left;
    if (height_of(l->right) - height_of(l->left) < 1) {
        /* single right rotation */
        x->left = l->right;
        l->right = x;
        *link = l;
        update_height(x);
        update_height(l);
    } else {
        /* double rotation through l's right child */
        avl_node_t* m = l->right;
        l->right = m->left;
        x->left = m->right;
        m->left = l;
        m->right = x;
        *link = m;
        update_height(l);
        update_height(x);
        update_height(m);
    }
}

// Right side too high at *link: the mirror image.
void rotate_from_right(avl_node_t** link) {
    avl_node_t* x = *link;
    avl_node_t* r = x->right;
    if (height_of(r->right) - height_of(r->left) < 0) {
        /* double rotation through r's left child */
        avl_node_t* m = r->left;
        r->left = m->right;
        x->right = m->left;
        m->right = r;
        m->left = x;
        *link = m;
        update_height(r);
        update_height(x);
        update_height(m);
    } else {
        /* single left rotation */
        x->right = r->left;
        r->left = x;
        *link = r;
        update_height(x);
        update_height(r);
    }
}

} // namespace

void rebalance(path_t& path) {
    for (int i = path.count - 1; i >= 0; i--) {
        avl_node_t** link = path.links[i];
        avl_node_t* x = *link;
        int left = height_of(x->left), right = height_of(x->right);
        if (right - left < -1) {
            rotate_from_left(link);
        } else if (right - left > 1) {
            rotate_from_right(link);
        } else {
            int height = (left > right ? left : right) + 1;
            if (height == x->height)
                return;
            x->height = height;
        }
    }
}

} // namespace avl_internal
