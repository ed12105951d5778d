#include "imageview/view.h"

int main()
{
    imageview_dialogue();
}
